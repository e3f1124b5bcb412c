// Preloaded into the program under test: records, in the order they take
// effect, the writes, truncations, creations, renames, removals and syncs
// on the files of the folders named in POWERCUT_DIRS (colon-separated,
// absolute), and the bytes appended to the file POWERCUT_WITNESS (the
// probe's log, whose lines say which calls answered true). The trace goes
// to POWERCUT_TRACE. With POWERCUT_KILL_AFTER=n the process kills itself
// (SIGKILL) right after the n-th change recorded once the file POWERCUT_ARM
// exists: a kill at each write, sync or removal of a stretch the test
// chooses; with POWERCUT_KILL_AFTER=unlink, after the first removal then
// (a rollback journal's, which commits). Streams opened with fopen write through the C
// library's own calls, which no preload sees: their file is read back after
// each stream call and the change recorded.
#include <dlfcn.h>
#include <pthread.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/powercut/trace_format.h"

using vorlix::powercut::Op;
using vorlix::powercut::RecordHeader;

namespace {

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Recorder {
  std::recursive_mutex lock;
  int trace = -1;
  std::vector<std::string> folders;
  std::string witness;
  std::string arm;          // counting starts once this file exists
  bool armed = false;
  unsigned long killAfter = 0;  // 0: never
  bool killAfterUnlink = false;  // "unlink": after the first removal
  unsigned long counted = 0;
  std::uint32_t nextFile = 1;
  std::map<std::string, std::uint32_t> names;  // path -> file
  struct Open {
    std::uint32_t file = 0;  // 0: a folder or the witness
    std::string path;
    bool folder = false;
    bool witness = false;
  };
  std::map<int, Open> fds;
  std::map<FILE*, int> streams;                 // stream -> its descriptor
  std::map<std::uint32_t, std::string> shadow;  // a stream's file as last read
};

Recorder& R() {
  static Recorder* recorder = new Recorder;  // never destroyed: used up to the exit
  return *recorder;
}

thread_local int depth = 0;  // inside the recorder: its own calls pass through

struct Guard {
  std::unique_lock<std::recursive_mutex> hold{R().lock};
  Guard() { ++depth; }
  ~Guard() { --depth; }
};

bool Active() { return depth == 0 && R().trace >= 0; }

// A child forked by a process of many threads (a helper before its exec)
// records nothing: its copy of the recorder's lock may be held by a thread
// it does not have.
void ForkedChild() { R().trace = -1; }

__attribute__((constructor)) void Start() {
  const char* trace = std::getenv("POWERCUT_TRACE");
  const char* dirs = std::getenv("POWERCUT_DIRS");
  if (!trace || !dirs) return;
  std::string list = dirs;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = list.find(':', start);
    const std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty()) R().folders.push_back(folder);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (const char* witness = std::getenv("POWERCUT_WITNESS")) R().witness = witness;
  if (const char* arm = std::getenv("POWERCUT_ARM")) R().arm = arm;
  if (const char* n = std::getenv("POWERCUT_KILL_AFTER")) {
    R().killAfterUnlink = std::strcmp(n, "unlink") == 0;
    R().killAfter = std::strtoul(n, nullptr, 10);
  }
  R().trace =
      static_cast<int>(syscall(SYS_openat, AT_FDCWD, trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  // Helper processes would interleave their records.
  unsetenv("LD_PRELOAD");
  pthread_atfork(nullptr, nullptr, ForkedChild);
}

void Put(Op op, std::uint32_t file, std::uint64_t value, const std::string& path, const void* data,
         std::size_t length) {
  RecordHeader header{static_cast<std::uint8_t>(op), file, value, static_cast<std::uint32_t>(path.size()),
                      static_cast<std::uint32_t>(length)};
  std::string record(reinterpret_cast<const char*>(&header), sizeof header);
  record += path;
  if (length) record.append(static_cast<const char*>(data), length);
  std::size_t done = 0;
  while (done < record.size()) {
    const long n = syscall(SYS_write, R().trace, record.data() + done, record.size() - done);
    if (n <= 0) std::abort();  // a trace with a hole would prove nothing
    done += static_cast<std::size_t>(n);
  }
}

// A change to the files (not a file first met, nor the witness) counts once
// armed; the kill comes after its record, so the trace ends with it.
void Emit(Op op, std::uint32_t file, std::uint64_t value, const std::string& path, const void* data,
          std::size_t length) {
  const bool change = op != Op::Init && op != Op::Mark;
  if (change && !R().arm.empty() && !R().armed &&
      syscall(SYS_faccessat, AT_FDCWD, R().arm.c_str(), F_OK, 0) == 0) {
    R().armed = true;
    Put(Op::Armed, 0, 0, R().arm, nullptr, 0);
  }
  Put(op, file, value, path, data, length);
  if (change && R().armed && (++R().counted == R().killAfter || (R().killAfterUnlink && op == Op::Unlink)))
    syscall(SYS_kill, getpid(), SIGKILL);
}

std::string Absolute(int dirfd, const char* path) {
  if (!path) return {};
  if (path[0] == '/') return path;
  if (dirfd != AT_FDCWD) return {};
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return {};
  return std::string(cwd) + "/" + path;
}

bool IsFolder(const std::string& path) {
  for (const std::string& folder : R().folders) {
    if (path == folder || path == folder + "/") return true;
  }
  return false;
}

bool Tracked(const std::string& path) {
  if (path == R().witness) return false;
  const std::size_t slash = path.rfind('/');
  return slash != std::string::npos && slash > 0 && IsFolder(path.substr(0, slash));
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
  return bytes;
}

std::string ReadPath(const std::string& path) {
  const int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd < 0) return {};
  std::string bytes = ReadAll(fd);
  syscall(SYS_close, fd);
  return bytes;
}

// The file under `path`, recorded as it is when first met.
std::uint32_t Known(const std::string& path) {
  auto found = R().names.find(path);
  if (found != R().names.end()) return found->second;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const std::uint32_t file = R().nextFile++;
  const std::string bytes = ReadPath(path);
  Emit(Op::Init, file, 0, path, bytes.data(), bytes.size());
  R().names[path] = file;
  return file;
}

// A stream may be open for writing only: its file is read through a
// descriptor of its own.
std::string ReadOpen(int fd) { return ReadPath("/proc/self/fd/" + std::to_string(fd)); }

// What a stream's writes put in its file since it was last read.
void CatchUp(int fd) {
  auto open = R().fds.find(fd);
  if (open == R().fds.end() || !open->second.file) return;
  const std::uint32_t file = open->second.file;
  std::string& before = R().shadow[file];
  const std::string now = ReadOpen(fd);
  if (now.size() < before.size()) {
    Emit(Op::Truncate, file, now.size(), {}, nullptr, 0);
    before.resize(now.size());
  }
  std::size_t at = 0;
  while (at < now.size()) {
    if (at < before.size() && now[at] == before[at]) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < now.size() && (end >= before.size() || now[end] != before[end])) ++end;
    Emit(Op::Write, file, at, {}, now.data() + at, end - at);
    at = end;
  }
  before = now;
}

void CatchUpAll() {
  for (const auto& [stream, fd] : R().streams) CatchUp(fd);
}

// Before a descriptor or stream on `path` is made: the file it will name.
struct Opening {
  std::string path;
  bool tracked = false;
  bool existed = false;
};

// A file opened only to be read changes nothing.
Opening BeforeOpen(const std::string& path, bool writes) {
  Opening opening{path, !path.empty() && ((writes && Tracked(path)) || IsFolder(path) || path == R().witness),
                  false};
  if (!opening.tracked) return opening;
  struct stat info {};
  opening.existed = stat(path.c_str(), &info) == 0;
  if (opening.existed && Tracked(path)) Known(path);
  return opening;
}

void AfterOpen(const Opening& opening, int fd, bool truncates) {
  if (fd < 0 || !opening.tracked) return;
  Recorder::Open open;
  open.path = opening.path;
  if (opening.path == R().witness) {
    open.witness = true;
  } else if (IsFolder(opening.path)) {
    open.folder = true;
  } else {
    if (!opening.existed) {
      open.file = R().nextFile++;
      R().names[opening.path] = open.file;
      Emit(Op::Create, open.file, 0, opening.path, nullptr, 0);
    } else {
      open.file = Known(opening.path);
      if (truncates && open.file) Emit(Op::Truncate, open.file, 0, {}, nullptr, 0);
    }
  }
  R().fds[fd] = open;
}

void Wrote(int fd, const void* data, std::size_t length, off_t offset) {
  auto open = R().fds.find(fd);
  if (open == R().fds.end() || length == 0) return;
  if (open->second.witness) {
    Emit(Op::Mark, 0, 0, {}, data, length);
  } else if (open->second.file) {
    Emit(Op::Write, open->second.file, static_cast<std::uint64_t>(offset), {}, data, length);
  }
}

bool Watched(int fd) {
  if (!Active()) return false;
  std::lock_guard<std::recursive_mutex> hold(R().lock);
  return R().fds.count(fd) != 0;
}

int OpenAt(int dirfd, const char* path, int flags, mode_t mode, int (*real)(int, const char*, int, ...)) {
  if (!Active()) return real(dirfd, path, flags, mode);
  Guard guard;
  const Opening opening = BeforeOpen(Absolute(dirfd, path), (flags & O_ACCMODE) != O_RDONLY);
  const int fd = real(dirfd, path, flags, mode);
  AfterOpen(opening, fd, (flags & O_TRUNC) != 0);
  return fd;
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

using OpenAtFn = int (*)(int, const char*, int, ...);

FILE* OpenStream(const char* path, const char* mode, FILE* (*real)(const char*, const char*)) {
  if (!Active()) return real(path, mode);
  Guard guard;
  const Opening opening = BeforeOpen(Absolute(AT_FDCWD, path), std::strpbrk(mode, "wa+") != nullptr);
  FILE* stream = real(path, mode);
  if (stream && opening.tracked) {
    const int fd = fileno(stream);
    AfterOpen(opening, fd, mode[0] == 'w');
    const auto open = R().fds.find(fd);
    if (open != R().fds.end() && open->second.file) {
      R().streams[stream] = fd;
      R().shadow[open->second.file] = ReadOpen(fd);
    }
  }
  return stream;
}

void StreamTouched(FILE* stream) {
  auto found = R().streams.find(stream);
  if (found != R().streams.end()) CatchUp(found->second);
}

void Synced(int fd) {
  auto open = R().fds.find(fd);
  if (open == R().fds.end()) return;
  if (open->second.folder) {
    std::string path = open->second.path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    Emit(Op::FolderSync, 0, 0, path, nullptr, 0);
  } else if (open->second.file) {
    CatchUp(fd);
    Emit(Op::FileSync, open->second.file, 0, {}, nullptr, 0);
  }
}

// pwrite and pwrite64 alike: what was written, at the offset given.
ssize_t WriteAt(int fd, const void* data, size_t length, off_t offset,
                ssize_t (*real)(int, const void*, size_t, off_t)) {
  if (!Watched(fd)) return real(fd, data, length, offset);
  Guard guard;
  const ssize_t n = real(fd, data, length, offset);
  if (n > 0) Wrote(fd, data, static_cast<std::size_t>(n), offset);
  return n;
}

// fsync and fdatasync alike: the sync is recorded only once it succeeded.
int SyncAt(int fd, int (*real)(int)) {
  if (!Watched(fd)) return real(fd);
  Guard guard;
  const int rc = real(fd);
  if (rc == 0) Synced(fd);
  return rc;
}

}  // namespace

extern "C" {

// Every spelling of open: the mode follows the flags only with O_CREAT or
// O_TMPFILE.
#define POWERCUT_OPEN_BODY(dirfd)                  \
  {                                                \
    va_list args;                                  \
    va_start(args, flags);                         \
    const mode_t mode = ModeOf(flags, args);       \
    va_end(args);                                  \
    static auto real = Next<OpenAtFn>("openat");   \
    return OpenAt(dirfd, path, flags, mode, real); \
  }
int open(const char* path, int flags, ...)
    POWERCUT_OPEN_BODY(AT_FDCWD) int open64(const char* path, int flags, ...)
        POWERCUT_OPEN_BODY(AT_FDCWD) int openat(int dirfd, const char* path, int flags, ...)
            POWERCUT_OPEN_BODY(dirfd) int openat64(int dirfd, const char* path, int flags, ...)
                POWERCUT_OPEN_BODY(dirfd)

                    int __open_2(const char* path, int flags) {
  static auto real = Next<OpenAtFn>("openat");
  return OpenAt(AT_FDCWD, path, flags, 0, real);
}
int __open64_2(const char* path, int flags) {
  static auto real = Next<OpenAtFn>("openat");
  return OpenAt(AT_FDCWD, path, flags, 0, real);
}

FILE* fopen(const char* path, const char* mode) {
  static auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
  return OpenStream(path, mode, real);
}
FILE* fopen64(const char* path, const char* mode) {
  static auto real = Next<FILE* (*)(const char*, const char*)>("fopen64");
  return OpenStream(path, mode, real);
}

ssize_t write(int fd, const void* data, size_t length) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (!Watched(fd)) return real(fd, data, length);
  Guard guard;
  const ssize_t n = real(fd, data, length);
  if (n > 0) Wrote(fd, data, static_cast<std::size_t>(n), lseek(fd, 0, SEEK_CUR) - n);
  return n;
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  static auto real = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (!Watched(fd)) return real(fd, parts, count);
  Guard guard;
  const ssize_t n = real(fd, parts, count);
  if (n > 0) {
    std::string bytes;
    for (int i = 0; i < count && bytes.size() < static_cast<std::size_t>(n); ++i) {
      bytes.append(static_cast<const char*>(parts[i].iov_base), parts[i].iov_len);
    }
    bytes.resize(static_cast<std::size_t>(n));
    Wrote(fd, bytes.data(), bytes.size(), lseek(fd, 0, SEEK_CUR) - n);
  }
  return n;
}

ssize_t pwrite(int fd, const void* data, size_t length, off_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return WriteAt(fd, data, length, offset, real);
}

ssize_t pwrite64(int fd, const void* data, size_t length, off_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  return WriteAt(fd, data, length, offset, real);
}

int ftruncate(int fd, off_t length) {
  static auto real = Next<int (*)(int, off_t)>("ftruncate");
  if (!Watched(fd)) return real(fd, length);
  Guard guard;
  const int rc = real(fd, length);
  const auto open = R().fds.find(fd);
  if (rc == 0 && open->second.file)
    Emit(Op::Truncate, open->second.file, static_cast<std::uint64_t>(length), {}, nullptr, 0);
  return rc;
}
int ftruncate64(int fd, off_t length) { return ftruncate(fd, length); }

int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  return SyncAt(fd, real);
}

int fdatasync(int fd) {
  static auto real = Next<int (*)(int)>("fdatasync");
  return SyncAt(fd, real);
}

int close(int fd) {
  static auto real = Next<int (*)(int)>("close");
  if (!Watched(fd)) return real(fd);
  Guard guard;
  R().fds.erase(fd);
  return real(fd);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  static auto real = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  if (!Active()) return real(data, size, count, stream);
  Guard guard;
  const size_t n = real(data, size, count, stream);
  StreamTouched(stream);
  return n;
}

int fflush(FILE* stream) {
  static auto real = Next<int (*)(FILE*)>("fflush");
  if (!Active()) return real(stream);
  Guard guard;
  const int rc = real(stream);
  if (stream) {
    StreamTouched(stream);
  } else {
    CatchUpAll();
  }
  return rc;
}

int fclose(FILE* stream) {
  static auto real = Next<int (*)(FILE*)>("fclose");
  static auto flush = Next<int (*)(FILE*)>("fflush");
  if (!Active()) return real(stream);
  Guard guard;
  auto found = R().streams.find(stream);
  if (found == R().streams.end()) {
    if (stream) R().fds.erase(fileno(stream));
    return real(stream);
  }
  flush(stream);
  CatchUp(found->second);
  const int fd = found->second;
  R().shadow.erase(R().fds[fd].file);
  R().fds.erase(fd);
  R().streams.erase(found);
  return real(stream);
}

int rename(const char* from, const char* to) {
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  if (!Active()) return real(from, to);
  Guard guard;
  const std::string source = Absolute(AT_FDCWD, from), target = Absolute(AT_FDCWD, to);
  if (!Tracked(source) && !Tracked(target)) return real(from, to);
  CatchUpAll();
  Known(source);
  Known(target);
  const int rc = real(from, to);
  if (rc == 0) {
    Emit(Op::Rename, 0, 0, source, target.data(), target.size());
    auto moved = R().names.find(source);
    if (moved != R().names.end()) {
      R().names[target] = moved->second;
      R().names.erase(source);
    }
  }
  return rc;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
  if (fromDir == AT_FDCWD && toDir == AT_FDCWD) return rename(from, to);
  return real(fromDir, from, toDir, to);
}

int unlink(const char* path) {
  static auto real = Next<int (*)(const char*)>("unlink");
  if (!Active()) return real(path);
  Guard guard;
  const std::string name = Absolute(AT_FDCWD, path);
  if (!Tracked(name)) return real(path);
  CatchUpAll();
  Known(name);
  const int rc = real(path);
  if (rc == 0) {
    Emit(Op::Unlink, 0, 0, name, nullptr, 0);
    R().names.erase(name);
  }
  return rc;
}

int remove(const char* path) {
  struct stat info {};
  if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return rmdir(path);
  return unlink(path);
}

}  // extern "C"
