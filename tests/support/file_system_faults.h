// Ways to make a Linux file system refuse what the program asks of it: a
// small disk of its own, a folder mounted read-only, a file marked
// immutable or without write permission. Root passes every permission test,
// so all but the last are refusals a test running as root can still meet.
// Each change is undone when its object goes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlix::test {

// Moves this process into a mount namespace of its own (once), so its mounts
// vanish with it and no other process sees them. Empty when that worked,
// otherwise the reason.
std::string PrivateMounts();

class FileSystemChange {
 public:
  virtual ~FileSystemChange() = default;
  // Why the system did not let the change be made; empty when it was.
  const std::string& failure() const { return failure_; }

 protected:
  std::string failure_;
};

// A tmpfs of `bytes` at `at` (made when missing).
class TmpfsMount : public FileSystemChange {
 public:
  TmpfsMount(const std::filesystem::path& at, std::size_t bytes);
  ~TmpfsMount() override;
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

 private:
  std::filesystem::path at_;
};

// `folder` mounted over itself read-only: files opened through the folder
// from now on cannot be written, nor can files be made in it. Paths already
// resolved (an open file, a current folder entered before) keep the old
// mount.
class ReadOnlyFolder : public FileSystemChange {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder);
  ~ReadOnlyFolder() override;
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::filesystem::path folder_;
};

// The file's immutable attribute (chattr +i): no write, not even through a
// descriptor opened before, until it is cleared.
class ImmutableFile : public FileSystemChange {
 public:
  explicit ImmutableFile(const std::string& path);
  ~ImmutableFile() override;
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;

 private:
  std::string path_;
};

// The file's write permission bits cleared: what a user without the right
// to write meets. Refused where they would not stop this process (root, or
// after PrivateMounts made it a user namespace of its own).
class NoWritePermission : public FileSystemChange {
 public:
  explicit NoWritePermission(const std::string& path);
  ~NoWritePermission() override;
  NoWritePermission(const NoWritePermission&) = delete;
  NoWritePermission& operator=(const NoWritePermission&) = delete;

 private:
  std::string path_;
  unsigned mode_ = 0;
};

// This thread without the power to pass permission tests (root's
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH taken out of its effective set)
// while the object lives: the bits then hold for it as for any user. A
// process without those capabilities has nothing to give up.
class NoPermissionOverride : public FileSystemChange {
 public:
  NoPermissionOverride();
  ~NoPermissionOverride() override;
  NoPermissionOverride(const NoPermissionOverride&) = delete;
  NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

 private:
  unsigned effective_ = 0;  // the first word of the effective set before
  bool changed_ = false;
};

// The names in `folder`, sorted: what a failed call must not have left.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// Bytes the file system would still take, for a user without reserved
// blocks.
std::size_t FreeBytes(const std::filesystem::path& onFileSystem);

}  // namespace vorlix::test
