// How package entries are named and typed. The package reader and the request
// hook both go through these two functions, so a stored name and a requested
// address always meet on the same key.
#pragma once

#include <string>
#include <string_view>

namespace vorlix {

struct NormalizedName {
  std::string key;        // the name with '/' separators and ASCII letters in small case
  std::string extension;  // the key's text after its last '.', empty without one
};

// Backslashes become slashes and ASCII capitals become small letters, byte by
// byte; every other byte, including those of multi-byte characters, is kept.
// Nothing else is touched: no decoding, no "." or ".." handling, no trimming.
NormalizedName NormalizeEntryName(std::string_view name);

// The MIME type for an extension as NormalizeEntryName returns it (exact
// comparison); "text/plain" for anything unknown, the empty extension too.
std::string_view MimeTypeForExtension(std::string_view extension);

}  // namespace vorlix
