// A file written beside its target and put in the target's place only once
// it is complete, so a failed write leaves the earlier file as it was. A
// target that is not a plain file (a device, a pipe) is written in place, as
// opening it for writing would: it holds no earlier export, and it must stay
// what it is. So is a file the user may write in a folder where no file can
// be made: there the earlier contents cannot be kept through a failure.
#pragma once

#include <cstdio>
#include <string>

namespace vorlix {

class ReplacementFile {
 public:
  // `target` as the C runtime's file calls take it.
  explicit ReplacementFile(std::string target);
  // An uncommitted temporary file is closed and removed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // False when the target exists but cannot be written (a folder, no
  // permission, locked), or is missing and no file can be made beside it.
  bool open();
  // Writes all of `bytes`; false, and every later call too, once one fails.
  bool write(const std::string& bytes);
  // Syncs the temporary file, closes it and moves it over the target in one
  // step that is on the disk when it returns (platform::MoveFileReplacing).
  // False when a write, the sync, the close or the move failed; the
  // temporary is then removed. In place: false when a write, the sync or the
  // close failed.
  bool commit();

  // Empty while the target is written in place.
  const std::string& temporaryPath() const { return temporary_; }

 private:
  bool openInPlace();
  void discard(const std::string& location);

  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace vorlix
