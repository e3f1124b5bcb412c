// Linux side of the platform layer. The ANSI code page is fixed to 936
// through glibc's iconv, so narrow text and database files hold the same
// bytes as on the Windows target.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/narrow_linux.h"
#include "platform/platform.h"
#include "platform/user_folders_linux.h"
#include "platform/utf.h"

namespace platform {
namespace {

constexpr const char* kNarrowCharset = "CP936";

// One converter per direction and thread, opened on the thread's first use
// and reset before each conversion: an iconv descriptor keeps its state
// between calls, and any thread may convert (the database opens on one of
// its own at the start).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t handle() const { return cd_; }

  // Converts all of `in`; a sequence the target lacks, or an invalid or cut
  // short input sequence, loses `skip(rest)` input bytes and gives one '?',
  // or two for a four-byte UTF-8 sequence (a pair of UTF-16 units).
  template <typename Skip>
  bool Run(std::string_view in, std::string& out, Skip skip) {
    if (!ok()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::vector<char> buffer(in.size() * 4 + 16);
    while (srcLeft > 0) {
      char* dst = buffer.data();
      std::size_t dstLeft = buffer.size();
      const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer.data(), buffer.size() - dstLeft);
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      if (errno != EILSEQ && errno != EINVAL) return false;
      const std::size_t n = skip(std::string_view(src, srcLeft));
      out.append(n == 4 ? "??" : "?");
      src += n;
      srcLeft -= n;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t cd_;
};

std::size_t Utf8SequenceLength(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return n < rest.size() ? n : rest.size();
}

}  // namespace

std::string WideToCodePage(unsigned codePage, std::u16string_view text) {
  if (codePage == kUtf8CodePage) return Utf16ToUtf8(text);
  if (codePage != kAnsiCodePage && codePage != 936) return {};
  // Unmappable characters become one '?' per UTF-16 unit, as the system's
  // conversion gives them: a character beyond the BMP (four UTF-8 bytes, two
  // units) gives "??". Lone surrogates reach iconv as U+FFFD and give '?'.
  thread_local Converter toNarrow(kNarrowCharset, "UTF-8");
  std::string out;
  if (!toNarrow.Run(Utf16ToUtf8(text), out, Utf8SequenceLength)) return {};
  return out;
}

namespace {

Converter& FromNarrow() {
  thread_local Converter converter("UTF-8", kNarrowCharset);
  return converter;
}

// CP936 is stateless and every character is one byte or a lead byte and a
// trail byte, so iconv's answer for one byte or one pair is its answer
// anywhere in a text. The table holds those answers, asked of iconv once;
// an answer outside that shape stays unsettled and sends the text to iconv.
// One table serves every thread: the single bytes are asked as it is made,
// a lead byte's row under a lock when first met, and a row never changes
// once it is published.
class NarrowTable {
 public:
  NarrowTable() {
    for (int byte = 0; byte < 256; ++byte) {
      const char one[] = {static_cast<char>(byte)};
      single_[byte] = Ask(std::string_view(one, 1));
    }
  }

  bool Decode(std::string_view text, std::u16string& out) {
    out.resize(text.size());  // never more units than bytes
    char16_t* const first = &out[0];
    char16_t* dst = first;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
      const char16_t single = single_[bytes[i]];
      if (single < kReplaced) {
        *dst++ = single;
        ++i;
        continue;
      }
      if (single == kUnsettled) return false;
      if (single == kLead && i + 1 < size) {
        const char16_t pair = Row(bytes[i])[bytes[i + 1]];
        if (pair == kUnsettled) return false;
        if (pair != kReplaced) {
          *dst++ = pair;
          i += 2;
          continue;
        }
      }
      // A refused byte, a lead cut short at the end, or a lead whose pair is
      // refused: '?' for that byte alone, and the next starts afresh.
      *dst++ = u'?';
      ++i;
    }
    out.resize(static_cast<std::size_t>(dst - first));
    return true;
  }

 private:
  // Marks in the table; answers that are these units themselves stay unsettled.
  static constexpr char16_t kReplaced = 0xFFFC;
  static constexpr char16_t kLead = 0xFFFD;
  static constexpr char16_t kUnsettled = 0xFFFE;

  // iconv's answer for `bytes` alone as a table entry: the one character
  // made of all of them, kReplaced when it refuses the first byte, kLead when
  // it waits for more, kUnsettled for anything else.
  static char16_t Ask(std::string_view bytes) {
    Converter& converter = FromNarrow();
    if (!converter.ok()) return kUnsettled;
    iconv_t cd = converter.handle();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(bytes.data());
    std::size_t srcLeft = bytes.size();
    char buffer[16];
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const int error = errno;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t produced = sizeof buffer - dstLeft;
    if (rc == static_cast<std::size_t>(-1)) {
      if (produced != 0 || srcLeft != bytes.size()) return kUnsettled;
      return error == EILSEQ ? kReplaced : error == EINVAL ? kLead : kUnsettled;
    }
    if (rc != 0 || srcLeft != 0) return kUnsettled;
    const std::u16string units = Utf8ToUtf16(std::string_view(buffer, produced));
    return units.size() == 1 && units[0] < kReplaced ? units[0] : kUnsettled;
  }

  using Pairs = std::array<char16_t, 256>;

  // The pairs of one lead byte, asked when the lead is first met.
  const Pairs& Row(unsigned char lead) {
    if (const Pairs* row = published_[lead].load(std::memory_order_acquire)) return *row;
    const std::lock_guard<std::mutex> lock(filling_);
    std::unique_ptr<Pairs>& row = rows_[lead];
    if (!row) {
      auto made = std::make_unique<Pairs>();
      for (int trail = 0; trail < 256; ++trail) {
        const char two[] = {static_cast<char>(lead), static_cast<char>(trail)};
        const char16_t entry = Ask(std::string_view(two, 2));
        (*made)[trail] = entry == kLead ? kUnsettled : entry;  // a pair that waits for more is no GBK
      }
      row = std::move(made);
      published_[lead].store(row.get(), std::memory_order_release);
    }
    return *row;
  }

  std::array<char16_t, 256> single_{};
  std::mutex filling_;
  std::array<std::unique_ptr<Pairs>, 256> rows_;     // under filling_
  std::array<std::atomic<const Pairs*>, 256> published_{};  // each row once complete
};

}  // namespace

std::u16string NarrowToWideThroughIconv(std::string_view text) {
  std::string utf8;
  if (!FromNarrow().Run(text, utf8, [](std::string_view) { return std::size_t{1}; })) return {};
  return Utf8ToUtf16(utf8);
}

bool NarrowToWideByTable(std::string_view text, std::u16string& out) {
  static NarrowTable table;  // shared by every thread
  return table.Decode(text, out);
}

std::u16string NarrowToWide(std::string_view text) {
  std::u16string wide;
  if (NarrowToWideByTable(text, wide)) return wide;
  return NarrowToWideThroughIconv(text);
}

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
