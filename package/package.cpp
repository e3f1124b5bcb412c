// Package reader and index. The file holds a 32-bit version and then, to its
// end, records of (name length, name, data length, data), all integers
// little-endian. The reader never believes a declared length beyond what the
// file still holds, so a damaged file cannot make it allocate or read more.
#include "package/package.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "bridge/text_conversion.h"
#include "package/entry_name.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

constexpr const char* kPackageFileName = "source.dll";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads from the package file within the size measured when it was opened; a
// short read (the file shrank, a read error) ends everything after it.
class BoundedReader {
 public:
  BoundedReader(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}

  std::uint64_t remaining() const { return size_ - position_; }

  std::size_t Read(void* out, std::size_t count) {
    if (count > remaining()) count = static_cast<std::size_t>(remaining());
    if (count == 0) return 0;
    const std::size_t got = std::fread(out, 1, count, file_);
    position_ += got;
    if (got < count) size_ = position_;
    return got;
  }

  // Fewer than four bytes left counts as no value.
  bool ReadUint32(std::uint32_t& value) {
    unsigned char raw[4];
    if (remaining() < sizeof raw || Read(raw, sizeof raw) != sizeof raw) return false;
    value = Uint32FromBytes(raw);
    return true;
  }

  static std::uint32_t Uint32FromBytes(const unsigned char (&raw)[4]) {
    return static_cast<std::uint32_t>(raw[0]) | static_cast<std::uint32_t>(raw[1]) << 8 |
           static_cast<std::uint32_t>(raw[2]) << 16 | static_cast<std::uint32_t>(raw[3]) << 24;
  }

 private:
  std::FILE* file_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

// The size of an open file, false when it cannot be measured (no seekable
// stream, or larger than the C runtime's offsets reach).
bool MeasureFile(std::FILE* file, std::uint64_t& size) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  size = static_cast<std::uint64_t>(end);
  return true;
}

void Print(const std::string& text) { std::fputs(text.c_str(), stdout); }

// The record's data as a new entry of length + 1 bytes. False when the file
// holds fewer bytes than declared: such a record is never stored.
bool ReadEntryBytes(BoundedReader& reader, std::uint32_t length, PackageEntry& entry) {
  // remaining() is bounded by a measured file offset, so length + 1 fits a
  // size_t once this check has passed.
  if (length > reader.remaining()) return false;
  entry.bytes.reset(new char[std::size_t{length} + 1]);
  if (reader.Read(entry.bytes.get(), length) != length) return false;
  entry.bytes[length] = '\0';
  entry.length = length;
  return true;
}

// Reads the records up to the end of the file; what went wrong is printed,
// and everything stored before stays.
void ReadRecords(BoundedReader& reader, PackageIndex& index) {
  std::uint32_t nameLength = 0;
  bool haveNameLength = reader.ReadUint32(nameLength);
  while (haveNameLength) {
    try {
      if (nameLength == 0 || nameLength > reader.remaining()) {
        Print("err1\n");
        return;
      }
      std::string name(nameLength, '\0');
      if (reader.Read(name.data(), nameLength) != nameLength) {
        Print("err1\n");
        return;
      }
      name.resize(std::min(name.find('\0'), name.size()));

      std::uint32_t dataLength = 0;
      if (!reader.ReadUint32(dataLength)) {
        Print("err2\n");
        return;
      }
      PackageEntry entry;
      if (!ReadEntryBytes(reader, dataLength, entry)) {
        Print("err3\n");
        return;
      }
      const NormalizedName normalized = NormalizeEntryName(name);
      entry.mimeType = std::string(MimeTypeForExtension(normalized.extension));
      index.Store(normalized.key, std::move(entry));

      // The line follows the attempt to read the next name length.
      haveNameLength = reader.ReadUint32(nameLength);
      platform::WriteDebuggerLine(u"Read Source  " + NarrowToWide(normalized.key) + u"\r\n");
    } catch (const std::bad_alloc&) {
      // A record too large for this process ends the reading like a cut
      // short one: the record is not stored.
      Print("err3\n");
      return;
    }
  }
}

}  // namespace

void PackageIndex::Store(const std::string& key, PackageEntry entry) {
  entries_.insert_or_assign(key, std::move(entry));
}

const PackageEntry* PackageIndex::Find(const std::string& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

std::vector<const PackageIndex::Map::value_type*> PackageIndex::KeyOrder() const {
  std::vector<const Map::value_type*> order;
  order.reserve(entries_.size());
  for (const auto& item : entries_) order.push_back(&item);
  std::sort(order.begin(), order.end(),
            [](const Map::value_type* a, const Map::value_type* b) { return a->first < b->first; });
  return order;
}

PackageIndex& ProcessPackageIndex() {
  static PackageIndex index;
  return index;
}

bool LoadPackageFile(const std::string& path, PackageIndex& index) {
  const File file(std::fopen(path.c_str(), "rb"));
  std::uint64_t size = 0;
  // A file whose size is unknown cannot be read safely, so it is refused as
  // one that cannot be read at all.
  if (!file || !MeasureFile(file.get(), size)) {
    std::printf("%s%s\n", NarrowFromUtf8("读文件失败").c_str(), path.c_str());
    platform::ShowMessageBox(u"程序目录下缺少source.dll", u"错误");
    return false;
  }
  BoundedReader reader(file.get(), size);

  // Missing high bytes count as zero: an empty file is version 0.
  unsigned char raw[4] = {0, 0, 0, 0};
  reader.Read(raw, sizeof raw);
  const auto version = static_cast<std::int32_t>(BoundedReader::Uint32FromBytes(raw));
  std::printf("%s%d\n", NarrowFromUtf8("文件版本=").c_str(), static_cast<int>(version));
  if (version < kMinPackageVersion || version > kMaxPackageVersion) {
    platform::ShowMessageBox(u"程序目录下source.dll错误", u"错误");
    return false;
  }

  ReadRecords(reader, index);
  return true;
}

bool LoadPackage() { return LoadPackageFile(kPackageFileName, ProcessPackageIndex()); }

}  // namespace vorlix
