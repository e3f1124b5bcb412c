// fsync of the file, then of the folder its new name is in.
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
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  const int folder = open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  // Some file systems cannot sync a folder at all (EINVAL): there nothing
  // more can be done, and the file is in place.
  const bool synced = fsync(folder) == 0 || errno == EINVAL;
  close(folder);
  return synced;
}

}  // namespace platform
