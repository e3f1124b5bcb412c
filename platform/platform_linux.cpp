// Linux side of the platform layer; the ANSI conversions are in
// narrow_linux.cpp.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/user_folders_linux.h"
#include "platform/utf.h"

namespace platform {

void WriteDebuggerLine(const std::u16string& text) {
  const std::string line = Utf16ToUtf8(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

namespace {

// Without a window system (tools, tests) a message box is a line on standard
// error, dialogs are cancelled and nothing is opened.
void MessageBoxLine(const std::u16string& text, const std::u16string& caption) {
  const std::string line = "[" + Utf16ToUtf8(caption) + "] " + Utf16ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
bool NoFolder(void*, const std::u16string&, std::u16string&) { return false; }
bool NoFile(const FileDialogRequest&, std::u16string&) { return false; }
bool NoShell(const std::u16string&) { return false; }

}  // namespace

UiServices& Ui() {
  static UiServices services{MessageBoxLine, NoFolder, NoFile, NoShell};
  return services;
}

void ShowMessageBox(const std::u16string& text, const std::u16string& caption) {
  Ui().showMessageBox(text, caption);
}

namespace {

// Without a session's runtime folder: a folder of the user's own in /tmp,
// used only while nobody else can enter it.
std::string PrivateTemporaryFolder() {
  const std::string dir = "/tmp/vorlix-" + std::to_string(geteuid());
  mkdir(dir.c_str(), 0700);
  struct stat info {};
  if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0) {
    return {};
  }
  return dir;
}

}  // namespace

InstanceGuard AcquireSingleInstance(const std::u16string& name) {
  // A lock file per user, in the runtime folder when the session has one.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = runtime && runtime[0] == '/' ? runtime : PrivateTemporaryFolder();
  if (dir.empty()) return InstanceGuard::Unavailable;
  const std::string path = dir + "/" + Utf16ToUtf8(name) + "-" + std::to_string(geteuid()) + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return InstanceGuard::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return InstanceGuard::First;  // fd stays open: the lock lives on
  const int error = errno;
  close(fd);
  return error == EWOULDBLOCK ? InstanceGuard::AlreadyRunning : InstanceGuard::Unavailable;
}

const char16_t kDirectorySeparator = u'/';

std::u16string ProgramPath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return Utf8ToUtf16(std::string_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

bool ChangeDirectory(const std::u16string& dir) { return chdir(Utf16ToUtf8(dir).c_str()) == 0; }

bool FileExists(const std::u16string& path) {
  struct stat info {};
  return stat(Utf16ToUtf8(path).c_str(), &info) == 0;
}

std::string NativePathFromNarrow(const std::string& narrowPath) { return Utf16ToUtf8(NarrowToWide(narrowPath)); }

bool ListFolderFiles(const std::string& folder, std::vector<std::u16string>& names) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return false;
  const int fd = dirfd(dir.get());
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    struct stat info {};
    // A link to a file is a file, as opening it would find.
    if (fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)) {
      const std::string name = entry->d_name;
      std::u16string wide = Utf8ToUtf16(name);
      std::string back;
      if (ExactUtf8(wide, back) && back == name) names.push_back(std::move(wide));
    }
    errno = 0;
  }
  return errno == 0;
}

std::string OpenFileLocation(std::FILE* file, const std::string& openedAs) {
  const int fd = fileno(file);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return openedAs;
  if (info.st_nlink == 0) return "";
  // The kernel keeps the descriptor's path up to date through renames.
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::vector<char> buffer(4096);
  const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return openedAs;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

UserDataFile UserDataFileFor(const std::u16string& programDir, const std::string& fileName) {
  const std::string program = Utf16ToUtf8(programDir);
  const std::string beside = program + "/" + fileName;
  const bool installed = InstalledByPackage(program);
  std::string reason;
  std::string moved;
  if (installed) {
    // Whoever runs it, root too: one sudo must not lock every other user out.
    reason = "installed by the package: each user's data lies in that user's own folder";
  } else if (access(beside.c_str(), F_OK) == 0) {
    // The user's file stays where it is, while this user can write it (and
    // its journal beside it).
    if (access(beside.c_str(), W_OK) == 0 && access(program.c_str(), W_OK) == 0) return {};
    reason = "the program folder's " + fileName + " cannot be written by this user";
    moved = "file";
  } else if (access(program.c_str(), W_OK) == 0) {
    return {};
  } else {
    reason = "the program folder cannot be written";
    moved = "folder";
  }
  // Only an installed copy goes without its folder when the user's own
  // cannot be used; a portable one shows the program folder's error.
  const std::string base = XdgBaseFolder("XDG_DATA_HOME", "/.local/share");
  if (base.empty()) return installed ? UserDataFile{"", reason + ", and this user has no home folder", ""} : UserDataFile{};
  if (!MakeFolders(base + "/vorlix") && !installed) return {};
  return {base + "/vorlix/" + fileName, reason, moved};
}

void RecordProgramDirectory(const std::u16string&) {}

void* LoadSharedLibrary(const std::u16string& path) {
  // Symbols resolve in the process's one scope, so that a preloaded
  // library (an allocator, an interposer) serves the engine's libraries as
  // it serves the rest: looked up among their own first, WebKit's libraries
  // took the C library's malloc while the rest took the preloaded one, and
  // memory crossing between them aborted the start.
  return dlopen(Utf16ToUtf8(path).c_str(), RTLD_LAZY | RTLD_LOCAL);
}

void* FindSymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

std::string HostName() {
  char buffer[64] = {};
  gethostname(buffer, sizeof buffer - 1);
  return std::string(buffer);
}

bool AccountName(std::u16string& name, std::size_t capacity) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return false;
  }
  std::u16string wide = Utf8ToUtf16(found->pw_name);
  if (wide.size() + 1 > capacity) return false;
  name = std::move(wide);
  return true;
}

}  // namespace platform
