// Temporary file beside the target, then one rename over it.
#include "bridge/replacement_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "platform/durable_file.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kCreateMode = "wb";
constexpr const char* kSeparators = "\\/:";
#else
constexpr const char* kCreateMode = "wbx";  // also refuses a name made meanwhile
constexpr const char* kSeparators = "/";
#endif

// Names need not be unpredictable, only unlikely to meet an existing file.
std::string UniqueSuffix() {
  static std::uint32_t counter = 0;
  const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint64_t mixed = ticks ^ (static_cast<std::uint64_t>(++counter) * 0x9E3779B97F4A7C15ULL);
  mixed ^= mixed >> 29;
  static const char kHex[] = "0123456789abcdef";
  std::string suffix;
  for (int i = 0; i < 8; ++i) {
    suffix += kHex[mixed & 0xF];
    mixed >>= 4;
  }
  return suffix;
}

// A short name of its own in the target's folder: one built from the
// target's name could pass the system's limit on a name or a path that the
// target itself keeps within.
std::string TemporaryBeside(const std::string& target) {
  const std::size_t separator = target.find_last_of(kSeparators);
  const std::string folder = separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
  return folder + ".~" + UniqueSuffix() + ".tmp";
}

// A link is written through: its target gets the new contents and the link
// stays a link.
std::string ResolvedTarget(const std::string& target) {
  try {
    const fs::path path(target);
    if (fs::is_symlink(path)) return fs::canonical(path).string();
  } catch (...) {
    // A link to nowhere is replaced like a missing file.
  }
  return target;
}

// Devices and pipes: what there is to replace is no file of the user's.
bool IsSpecialFile(const std::string& target) {
  std::error_code error;
  const fs::file_status status = fs::status(fs::path(target), error);
  return !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

// The new file keeps the old one's permission bits, as overwriting it would.
void KeepPermissions(const std::string& from, const std::string& to) {
  try {
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(from), error);
    if (!error && fs::exists(status)) fs::permissions(fs::path(to), status.permissions(), error);
  } catch (...) {
  }
}

}  // namespace

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {}

ReplacementFile::~ReplacementFile() {
  if (committed_) return;
  if (temporary_.empty()) {
    if (file_) std::fclose(file_);
    return;
  }
  discard(file_ ? platform::OpenFileLocation(file_, temporary_) : temporary_);
}

// Removed where it lies now: its folder may have been moved meanwhile.
void ReplacementFile::discard(const std::string& location) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!location.empty()) std::remove(location.c_str());
  temporary_.clear();
}

bool ReplacementFile::open() {
  if (target_.empty() || file_ || committed_) return false;
  target_ = ResolvedTarget(target_);
  // Opened for update, never truncated: only to learn whether it could be
  // written, as opening it for writing would have shown.
  bool exists = false;
  if (std::FILE* existing = std::fopen(target_.c_str(), "r+b")) {
    std::fclose(existing);
    exists = true;
  } else if (errno != ENOENT) {
    return false;
  }
  if (IsSpecialFile(target_)) return openInPlace();
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = TemporaryBeside(target_);
    if (std::FILE* taken = std::fopen(candidate.c_str(), "rb")) {
      std::fclose(taken);
      continue;
    }
    file_ = std::fopen(candidate.c_str(), kCreateMode);
    if (file_) {
      temporary_ = std::move(candidate);
      return true;
    }
    if (errno == EEXIST) continue;
    // A folder that takes no new file may still hold a file the user can
    // write: written in place then, as opening it for writing would.
    if (errno == EACCES || errno == EPERM) return exists && openInPlace();
    // Even the short name passes a limit (a path near the Windows limit,
    // which its C runtime reports as a missing file): in place, where the
    // target fits. A missing folder fails there too.
    if (errno == ENAMETOOLONG || errno == ENOENT) return openInPlace();
    return false;
  }
  return false;
}

bool ReplacementFile::openInPlace() {
  file_ = std::fopen(target_.c_str(), "wb");
  return file_ != nullptr;
}

bool ReplacementFile::write(const std::string& bytes) {
  if (!file_ || failed_) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
  return !failed_;
}

bool ReplacementFile::commit() {
  if (!file_) return false;
  // The temporary file's bytes reach the disk before its name replaces the
  // target's: renamed first, a power cut could leave the target empty.
  // Written in place, the file is synced as well before true is returned.
  bool written = !failed_ && platform::FlushToDisk(file_) && !std::ferror(file_);
  // Asked while the file is open; a folder moved away makes the move below
  // fail, and the temporary is then found where the folder went.
  const std::string location = temporary_.empty() ? "" : platform::OpenFileLocation(file_, temporary_);
  written = std::fclose(file_) == 0 && written;
  file_ = nullptr;
  if (temporary_.empty()) {
    committed_ = true;
    return written;
  }
  if (written) {
    KeepPermissions(target_, temporary_);
    if (platform::MoveFileReplacing(temporary_, target_)) {
      committed_ = true;
      return true;
    }
  }
  discard(location);
  return false;
}

}  // namespace vorlix
