// A package entry made in memory, for the tests that fill an index by hand.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "package/package.h"

namespace vorlix::test {

// Null-terminated as the loader stores it.
inline PackageEntry MakeEntry(const std::string& mimeType, const std::string& content) {
  PackageEntry entry;
  entry.mimeType = mimeType;
  entry.length = static_cast<std::uint32_t>(content.size());
  entry.bytes.reset(new char[content.size() + 1]);
  std::memcpy(entry.bytes.get(), content.c_str(), content.size() + 1);
  return entry;
}

}  // namespace vorlix::test
