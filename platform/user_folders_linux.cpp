// XDG base folders and the journal check of the Linux program.
#include "platform/user_folders_linux.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// The user's own place to make things in: `path` when it exists, else the
// nearest folder above it that does, belongs to the effective user. A
// sticky folder (/tmp) takes anyone's new entries, each its maker's.
bool OwnPlace(const std::string& path) {
  std::string at = path;
  for (;;) {
    struct stat info {};
    if (stat(at.c_str(), &info) == 0) {
      if (info.st_uid == geteuid()) return true;
      return at != path && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
    }
    if (errno != ENOENT || at.size() <= 1) return false;
    const std::size_t slash = at.find_last_of('/');
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
}

// Where the account database puts the effective user's home.
std::string AccountHome() {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return found->pw_dir && found->pw_dir[0] == '/' ? found->pw_dir : "";
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/' && OwnPlace(home)) return home;
  const std::string account = AccountHome();
  return !account.empty() && OwnPlace(account) ? account : "";
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string XdgBaseFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/' && OwnPlace(value)) return value;
  const std::string home = HomeFolder();
  return home.empty() ? home : home + underHome;
}

std::vector<std::string> KeepToOwnFolders() {
  std::vector<std::string> lines;
  const char* given = std::getenv("HOME");
  if (given && given[0] == '/' && !OwnPlace(given)) {
    const std::string was = given;
    const std::string own = HomeFolder();
    if (own.empty()) {
      unsetenv("HOME");
    } else {
      setenv("HOME", own.c_str(), 1);
    }
    lines.push_back("HOME: " + (own.empty() ? std::string("none") : own) + " (" + was +
                    " belongs to another user; this user's own from the account database)");
  }
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/' || OwnPlace(value)) continue;
    lines.push_back(std::string(variable) + ": unset (" + value + " belongs to another user)");
    unsetenv(variable);
  }
  return lines;
}

bool InstalledByPackage(const std::string& programFolder) {
  struct stat info {};
  return lstat((programFolder + "/" + kInstalledMark).c_str(), &info) == 0;
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsFolder(path);
}

bool IsJournalStream(int fd) {
  const char* named = std::getenv("JOURNAL_STREAM");
  if (!named || named[0] < '0' || named[0] > '9') return false;
  std::uintmax_t device = 0;
  std::uintmax_t inode = 0;
  int length = 0;
  if (std::sscanf(named, "%" SCNuMAX ":%" SCNuMAX "%n", &device, &inode, &length) != 2 ||
      named[length] != '\0') {
    return false;
  }
  struct stat info {};
  return fstat(fd, &info) == 0 && static_cast<std::uintmax_t>(info.st_dev) == device &&
         static_cast<std::uintmax_t>(info.st_ino) == inode;
}

void KeepDiagnosticsOutOfJournal() {
  const bool out = IsJournalStream(STDOUT_FILENO);
  const bool err = IsJournalStream(STDERR_FILENO);
  if (!out && !err) return;
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  if (out) dup2(null, STDOUT_FILENO);
  if (err) dup2(null, STDERR_FILENO);
  close(null);
}

}  // namespace platform
