// fsync of the file, then of the folder its new name is in (or of its
// whole file system, where the folder cannot be read).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/durable_file.h"

namespace platform {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  // A pipe or a device has nothing to sync (EINVAL).
  return fsync(fileno(file)) == 0 || errno == EINVAL;
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  // The folder is opened before anything is renamed: once the rename is
  // done, the file is replaced and the answer must say so.
  const int folder = open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    if (folder >= 0) close(folder);
    return false;
  }
  if (folder < 0) {
    // A folder the user may write and enter but not read (mode 0333)
    // cannot be opened to sync: its file system is synced instead, through
    // the file that now holds the name.
    int file = open(to.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) file = open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file >= 0) {
      syncfs(file);
      close(file);
    }
    return true;
  }
  // Some file systems cannot sync a folder at all (EINVAL): there nothing
  // more can be done, and the file is in place.
  const bool synced = fsync(folder) == 0 || errno == EINVAL;
  close(folder);
  return synced;
}

}  // namespace platform
