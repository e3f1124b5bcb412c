// vorlix-package: builds the package file from a folder of page application
// files, and lists a package exactly as the host reads it.
#include <algorithm>
#include <cinttypes>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "package/entry_name.h"
#include "package/package.h"

namespace fs = std::filesystem;
using vorlix::kMaxPackageVersion;
using vorlix::kMinPackageVersion;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage:\n"
    "  vorlix-package pack DIR OUT [--version N]\n"
    "      Packs every regular file below DIR, named by its path relative to DIR,\n"
    "      into the package file OUT. N is the package version, 1 to 5000\n"
    "      (default 1).\n"
    "  vorlix-package list PKG\n"
    "      Reads PKG as the host reads its package and prints one line per\n"
    "      entry: name, MIME type and length, separated by tabs. Exits with 1\n"
    "      when the host would refuse the package.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vorlix-package: %s\n", message.c_str());
  return kExitError;
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "vorlix-package: warning: %s\n", message.c_str());
}

struct Record {
  std::string name;  // relative to the packed folder, '/' between folders
  fs::path file;
  std::uint64_t size = 0;
};

// Collects the regular files below `folder`. Symbolic links to files are
// packed with their target's content; linked folders are not followed, so a
// link cycle cannot make the walk endless.
bool CollectFiles(const fs::path& folder, const std::string& prefix, const fs::path& output,
                  std::vector<Record>& records, std::string& error) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = prefix + entry.path().filename().string();
    std::error_code statusError;
    const fs::file_status linkStatus = entry.symlink_status(statusError);
    if (!statusError && fs::is_directory(linkStatus)) {
      if (!CollectFiles(entry.path(), name + "/", output, records, error)) return false;
      continue;
    }
    const fs::file_status status = entry.status(statusError);
    if (!statusError && fs::is_symlink(linkStatus) && fs::is_directory(status)) {
      Warn("skipped " + name + ": linked folders are not followed");
      continue;
    }
    if (statusError || !fs::is_regular_file(status)) {
      Warn("skipped " + name + ": not a regular file");
      continue;
    }
    // An earlier package written into the folder itself must not be packed.
    std::error_code sameError;
    if (fs::equivalent(entry.path(), output, sameError)) continue;
    const std::uintmax_t size = entry.file_size(statusError);
    if (statusError) {
      error = "cannot read " + entry.path().string() + ": " + statusError.message();
      return false;
    }
    records.push_back(Record{name, entry.path(), size});
  }
  if (ec) {
    error = "cannot read folder " + folder.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Takes the size as 64 bits, so the test means the same on 32-bit systems.
bool FitsUint32(std::uint64_t size) { return size <= UINT32_MAX; }

bool ParseVersion(const std::string& text, std::int32_t& version) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, value);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end) return false;
  if (value < kMinPackageVersion || value > kMaxPackageVersion) return false;
  version = static_cast<std::int32_t>(value);
  return true;
}

void WriteUint32(std::ostream& out, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
                         static_cast<char>(value >> 16 & 0xFF),
                         static_cast<char>(value >> 24 & 0xFF)};
  out.write(bytes, sizeof bytes);
}

// Copies exactly `size` bytes of the file; a file that changed size since
// it was listed would not match the length already written.
bool CopyContent(const Record& record, std::ostream& out, std::string& error) {
  std::ifstream in(record.file, std::ios::binary);
  if (!in) {
    error = "cannot read " + record.file.string();
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  std::uint64_t left = record.size;
  while (left > 0) {
    const std::size_t chunk =
        left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
    in.read(buffer.data(), static_cast<std::streamsize>(chunk));
    if (static_cast<std::size_t>(in.gcount()) != chunk) {
      error = record.file.string() + " became shorter while it was packed";
      return false;
    }
    out.write(buffer.data(), static_cast<std::streamsize>(chunk));
    left -= chunk;
  }
  if (in.peek() != std::ifstream::traits_type::eof()) {
    error = record.file.string() + " grew while it was packed";
    return false;
  }
  return true;
}

// The file being written beside the output; removed unless it was renamed
// into place, so a failed pack leaves the output as it was.
class TemporaryOutput {
 public:
  explicit TemporaryOutput(const fs::path& output) {
    std::random_device random;
    std::error_code ec;
    do {
      path_ = output;
      path_ += ".tmp-" + std::to_string(random()) + std::to_string(random());
    } while (fs::exists(path_, ec));
  }
  ~TemporaryOutput() {
    if (!committed_) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  const fs::path& path() const { return path_; }

  bool CommitAs(const fs::path& output, std::string& error) {
    std::error_code ec;
    fs::rename(path_, output, ec);
    if (ec) {
      error = "cannot replace " + output.string() + ": " + ec.message();
      return false;
    }
    committed_ = true;
    return true;
  }

 private:
  fs::path path_;
  bool committed_ = false;
};

int Pack(const fs::path& folder, const fs::path& output, std::int32_t version) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Fail("no such folder: " + folder.string());

  std::vector<Record> records;
  std::string error;
  if (!CollectFiles(folder, "", output, records, error)) return Fail(error);
  std::sort(records.begin(), records.end(),
            [](const Record& a, const Record& b) { return a.name < b.name; });

  // The host keys entries by normalised name; of names that meet on one key
  // only the last record is served.
  std::map<std::string, const Record*> byKey;
  for (const Record& record : records) {
    if (!FitsUint32(record.name.size())) return Fail("name too long for a package: " + record.name);
    if (!FitsUint32(record.size)) {
      return Fail(record.name + " is too large for a package (more than 4294967295 bytes)");
    }
    const std::string key = vorlix::NormalizeEntryName(record.name).key;
    const auto [earlier, added] = byKey.emplace(key, &record);
    if (!added) {
      Warn(earlier->second->name + " and " + record.name + " both load as " + key +
           "; the host keeps " + record.name);
      earlier->second = &record;
    }
  }

  TemporaryOutput temporary(output);
  {
    std::ofstream out(temporary.path(), std::ios::binary | std::ios::trunc);
    if (!out) return Fail("cannot write " + output.string());
    WriteUint32(out, static_cast<std::uint32_t>(version));
    for (const Record& record : records) {
      WriteUint32(out, static_cast<std::uint32_t>(record.name.size()));
      out.write(record.name.data(), static_cast<std::streamsize>(record.name.size()));
      WriteUint32(out, static_cast<std::uint32_t>(record.size));
      if (!CopyContent(record, out, error)) return Fail(error);
    }
    out.close();
    if (out.fail()) return Fail("cannot write " + output.string());
  }
  if (!temporary.CommitAs(output, error)) return Fail(error);
  std::printf("%s files packed into %s (version %d)\n", std::to_string(records.size()).c_str(),
              output.string().c_str(), static_cast<int>(version));
  return kExitOk;
}

int List(const std::string& packagePath) {
  vorlix::PackageIndex index;
  const bool loaded = vorlix::LoadPackageFile(packagePath, index);
  for (const auto* item : index.KeyOrder()) {
    std::printf("%s\t%s\t%" PRIu32 "\n", item->first.c_str(), item->second.mimeType.c_str(),
                item->second.length);
  }
  return loaded ? kExitOk : kExitError;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  if (command == "-h" || command == "--help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (command == "list") {
    if (args.size() != 2) return Usage();
    return List(args[1]);
  }
  if (command != "pack") return Usage();

  std::vector<std::string> positional;
  const std::string* versionText = nullptr;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--version") {
      if (versionText || i + 1 >= args.size()) return Usage();
      versionText = &args[++i];
    } else if (args[i].size() > 2 && args[i].compare(0, 2, "--") == 0) {
      return Usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return Usage();
  std::int32_t version = 1;
  if (versionText && !ParseVersion(*versionText, version)) {
    return Fail("version must be a whole number from " + std::to_string(kMinPackageVersion) +
                " to " + std::to_string(kMaxPackageVersion) + ", not \"" + *versionText + "\"");
  }
  return Pack(positional[0], positional[1], version);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
