/*
 * Constructors here change the file system or the calling thread's rights through Linux calls and
 * put the reason in failure_ when the system refuses; the destructors then undo only a change that
 * was made. The two mounting classes go through PrivateMounts first, whose outcome is kept for the
 * rest of the process. Because an empty failure_ is what lets a destructor act, a constructor that
 * fails halfway undoes its own first step. NoPermissionOverride goes by changed_ instead, since
 * having nothing to give up is no failure.
 */
#include "tests/support/file_system_faults.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace vorlix::test {
namespace {

// Reads errno, so it has to run before any other call can overwrite it.
std::string Refused(const std::string& what) { return what + ": " + std::strerror(errno); }

// The flush comes before the stream is tested: a write the kernel rejects would otherwise surface
// only in the destructor, where nobody sees it.
bool WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

// The static runs the lambda once, so a failure is remembered as well and not tried again. The
// kernel refuses a new user namespace to a process with several threads, so the first call belongs
// before any are started.
std::string PrivateMounts() {
  static const std::string reason = []() -> std::string {
    if (unshare(CLONE_NEWNS) != 0) {
      const std::string asRoot = Refused("unshare(CLONE_NEWNS)");
      // Without the right to mount, a user namespace of our own gives it
      // (the same ids inside, so files keep their owners).
      const std::string uid = std::to_string(getuid());
      // Both ids are read before unshare; in a user namespace without maps they would read as the
      // overflow id.
      const std::string gid = std::to_string(getgid());
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return asRoot + "; " + Refused("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
      }
      // The order matters: an unprivileged process may write gid_map only after setgroups is
      // denied. For uid 1000 the map is "1000 1000 1", meaning inside id, outside id and a length
      // of one.
      if (!WriteProcFile("/proc/self/setgroups", "deny") ||
          !WriteProcFile("/proc/self/uid_map", uid + " " + uid + " 1\n") ||
          !WriteProcFile("/proc/self/gid_map", gid + " " + gid + " 1\n")) {
        return asRoot + "; cannot map the ids of a user namespace";
      }
    }
    // Mounts below must not travel back to the machine's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Refused("making / private");
    return "";
  }();
  return reason;
}

TmpfsMount::TmpfsMount(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
  failure_ = PrivateMounts();
  if (!failure_.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(at_, ignored);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("vorlix-test", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    failure_ = Refused("mounting a tmpfs");
  }
}

TmpfsMount::~TmpfsMount() {
  // MNT_DETACH takes the mount out of the tree even while a file on it is still open.
  if (failure_.empty()) umount2(at_.c_str(), MNT_DETACH);
}

ReadOnlyFolder::ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
  failure_ = PrivateMounts();
  if (!failure_.empty()) return;
  if (mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    failure_ = Refused("bind mount");
    return;
  }
  // A bind mount takes the read-only flag only in a second, remounting call.
  if (mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    failure_ = Refused("read-only remount");
    // The bind mount already stands here, and the destructor skips a failed object, so it is
    // removed now.
    umount2(folder_.c_str(), MNT_DETACH);
  }
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (failure_.empty()) umount2(folder_.c_str(), MNT_DETACH);
}

namespace {

// Sets or clears the immutable attribute; empty when done.
std::string ChangeImmutable(const std::string& path, bool on) {
  // A read-only descriptor is enough for the attribute calls, and an immutable file could not be
  // opened for writing when the flag is to be cleared.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Refused("opening " + path);
  int flags = 0;
  std::string failure;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    failure = Refused("reading the file's attributes");
  } else {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) failure = Refused("setting the immutable attribute");
  }
  // Closed only after Refused has read errno.
  close(fd);
  return failure;
}

}  // namespace

ImmutableFile::ImmutableFile(const std::string& path) : path_(path) { failure_ = ChangeImmutable(path_, true); }

ImmutableFile::~ImmutableFile() {
  if (failure_.empty()) ChangeImmutable(path_, false);
}

NoWritePermission::NoWritePermission(const std::string& path) : path_(path) {
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0) {
    failure_ = Refused("reading the permissions of " + path_);
    return;
  }
  // Drops the file type and keeps the permission bits; 0644 then becomes 0444 below, and the
  // destructor restores 0644.
  mode_ = info.st_mode & 07777;
  if (chmod(path_.c_str(), mode_ & ~0222u) != 0) {
    failure_ = Refused("clearing the write permission");
    return;
  }
  // Root, and a process in a user namespace of its own (PrivateMounts),
  // write whatever the bits say: asked by trying, without changing a byte.
  const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    chmod(path_.c_str(), mode_);
    failure_ = "this process writes whatever the permission bits say";
  }
}

NoWritePermission::~NoWritePermission() {
  if (failure_.empty()) chmod(path_.c_str(), mode_);
}

namespace {

// Version 3 of this interface fills two 32-bit words per set, hence the array of exactly two; pid
// 0 means the calling thread.
bool Capabilities(__user_cap_data_struct (&data)[2], bool set) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

NoPermissionOverride::NoPermissionOverride() {
  __user_cap_data_struct data[2] = {};
  if (!Capabilities(data, false)) {
    failure_ = Refused("reading this thread's capabilities");
    return;
  }
  effective_ = data[0].effective;
  if ((effective_ & kOverrides) == 0) return;
  // Only the effective set shrinks. The permitted set keeps both capabilities, which is what
  // allows the destructor, on the same thread, to raise them again.
  data[0].effective &= ~kOverrides;
  if (!Capabilities(data, true)) {
    failure_ = Refused("giving up the permission overrides");
    return;
  }
  changed_ = true;
}

NoPermissionOverride::~NoPermissionOverride() {
  if (!changed_) return;
  __user_cap_data_struct data[2] = {};
  if (!Capabilities(data, false)) return;
  data[0].effective = effective_;
  Capabilities(data, true);
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // The iterator gives entries in no particular order, does not descend into subfolders and throws
  // when the folder cannot be opened.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t FreeBytes(const std::filesystem::path& onFileSystem) {
  struct statvfs info {};
  if (statvfs(onFileSystem.c_str(), &info) != 0) return 0;
  // f_bavail counts in units of f_frsize: 256 blocks of 4096 bytes give 1048576. A result of 0 can
  // also mean that statvfs failed.
  return static_cast<std::size_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace vorlix::test
