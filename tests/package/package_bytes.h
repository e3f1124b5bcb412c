// Builds package file bytes in a test: well-formed records, or any length
// field and byte sequence a damaged file might hold.
#pragma once

#include <cstdint>
#include <string>

namespace vorlix::test {

class PackageBytes {
 public:
  // A package starting with a full four-byte version.
  explicit PackageBytes(std::int32_t version) { Uint32(static_cast<std::uint32_t>(version)); }
  // Nothing yet, not even a version.
  static PackageBytes Empty() { return PackageBytes(); }

  // One record whose length fields match the name and the data.
  PackageBytes& Record(const std::string& name, const std::string& data) {
    Uint32(static_cast<std::uint32_t>(name.size()));
    Bytes(name);
    Uint32(static_cast<std::uint32_t>(data.size()));
    return Bytes(data);
  }

  PackageBytes& Uint32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      bytes_.push_back(static_cast<char>(value >> shift & 0xFF));
    }
    return *this;
  }

  PackageBytes& Bytes(const std::string& raw) {
    bytes_ += raw;
    return *this;
  }

  const std::string& str() const { return bytes_; }

 private:
  PackageBytes() = default;
  std::string bytes_;
};

}  // namespace vorlix::test
