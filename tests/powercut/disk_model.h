// What a power cut can leave of the files a recorded run wrote. A file's
// data is safe once that file is synced; a name (made, renamed, removed)
// once its folder is synced, as fsync(2) says. Anything later may be lost,
// and a write not synced may land in part, 512-byte sector by sector. The
// names a folder gained or lost reach the disk in their order, as a
// journaling file system commits them; data blocks in any order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/powercut/trace_format.h"

namespace vorlix::powercut {

struct Record {
  Op op;
  std::uint32_t file = 0;
  std::uint64_t value = 0;
  std::string path;
  std::string data;  // a rename's new path, a write's or a mark's bytes
};

// Throws when the trace cannot be read or ends inside a record.
std::vector<Record> ReadTrace(const std::string& path);

using Files = std::map<std::string, std::string>;  // path -> bytes

struct CutState {
  std::string kind;  // which unsynced changes it kept
  Files files;
};

constexpr std::size_t kSector = 512;

// Walks a trace record by record; at any point, the states a cut there
// could leave.
class DiskModel {
 public:
  void Apply(const Record& record);
  // Nothing unsynced kept; everything kept (what a killed process leaves);
  // the names but no unsynced data; the data but no unsynced names; a prefix
  // of the unsynced changes ending in a torn write; and `subsets` random
  // subsets (a prefix of the names, each write kept or not, some torn).
  std::vector<CutState> States(std::mt19937& random, int subsets) const;
  // The files as they are now (the last state of the run).
  Files Current() const;
  std::size_t Pending() const { return pending_.size(); }

 private:
  using Bytes = std::shared_ptr<const std::string>;
  struct Keep {
    bool kept = false;
    std::vector<bool> sectors;  // a write's sectors kept; empty: all
  };
  CutState Build(const std::string& kind, const std::vector<Keep>& keep) const;

  std::map<std::string, std::uint32_t> names_, durableNames_;
  std::map<std::uint32_t, std::string> content_;
  std::map<std::uint32_t, Bytes> durable_;
  std::vector<Record> pending_;  // not yet covered by a sync, in order
};

// The sectors a write at `offset` of `length` bytes touches.
std::size_t SectorsOf(std::uint64_t offset, std::size_t length);

}  // namespace vorlix::powercut
