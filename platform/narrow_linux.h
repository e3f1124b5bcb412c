// The two ways the Linux platform layer reads ANSI (CP936) text, open to the
// tests that hold the fast one to the other.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Through glibc's iconv: the reference, and what NarrowToWide falls back on.
std::u16string NarrowToWideThroughIconv(std::string_view text);

// By a table made from iconv's own answers for every byte and byte pair.
// False, with `out` unusable, when a byte of `text` is one the table could
// not settle.
bool NarrowToWideByTable(std::string_view text, std::u16string& out);

}  // namespace platform
