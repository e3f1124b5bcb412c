// The records the recorder writes and the power-cut model reads: one
// fixed header, then the path and the bytes.
#pragma once

#include <cstdint>

namespace vorlix::powercut {

enum class Op : std::uint8_t {
  Init = 1,    // a file as it was when first met: path, content
  Create,      // a new, empty file under path
  Write,       // bytes at `value`
  Truncate,    // size `value`
  Rename,      // path, then the new path as the bytes
  Unlink,      // path
  FileSync,    // fsync or fdatasync of file `file`
  FolderSync,  // fsync of the folder `path`
  Mark,        // bytes appended to the witness (the probe's log)
  Armed,       // the file POWERCUT_ARM first seen: later changes count for POWERCUT_KILL_AFTER
};

#pragma pack(push, 1)
struct RecordHeader {
  std::uint8_t op;
  std::uint32_t file;   // the file's own number, never reused
  std::uint64_t value;  // offset or size
  std::uint32_t pathLength;
  std::uint32_t dataLength;
};
#pragma pack(pop)

}  // namespace vorlix::powercut
