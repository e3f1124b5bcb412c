// The resource package: the page application's files, read once from the
// package file into memory and served from there for the rest of the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorlix {

// The package versions the host accepts; the package tool writes only these.
constexpr std::int32_t kMinPackageVersion = 1;
constexpr std::int32_t kMaxPackageVersion = 5000;

// One file of the package. Move-only: the bytes are handed to the engine
// straight from here, never copied.
struct PackageEntry {
  std::string mimeType;
  std::uint32_t length = 0;
  // length + 1 bytes; the extra zero byte is not counted by length.
  std::unique_ptr<char[]> bytes;
};

// Entries by normalised name (compared byte by byte). Hashed, because every
// request of the web view is one lookup; KeyOrder() gives a stable order for
// listings.
class PackageIndex {
 public:
  using Map = std::unordered_map<std::string, PackageEntry>;

  // Replaces an entry already stored under the key: the last record wins.
  void Store(const std::string& key, PackageEntry entry);

  // Null when the key is absent. The pointer stays valid until the next Store.
  const PackageEntry* Find(const std::string& key) const;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Every entry, sorted by key in byte order.
  std::vector<const Map::value_type*> KeyOrder() const;

 private:
  Map entries_;
};

// The process-wide index: filled once by LoadPackage during the start, only
// read afterwards, alive until the process ends.
PackageIndex& ProcessPackageIndex();

// Reads the package file at `path` into `index`, printing the reader's
// diagnostics and showing its message box on failure. False when the file
// cannot be opened or its version is refused; a damaged record list only ends
// the reading, and what was read before stays in the index.
bool LoadPackageFile(const std::string& path, PackageIndex& index);

// LoadPackageFile for "source.dll" in the current directory (the program
// directory) into ProcessPackageIndex().
bool LoadPackage();

}  // namespace vorlix
