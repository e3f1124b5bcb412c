// UTF-8 and UTF-16 without the system: used where the text's encoding is
// fixed (UTF-8 code page, debugger lines on Linux, names from the password
// database), so both systems give the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Lone surrogates become U+FFFD, as the system's UTF-8 conversion does.
std::string Utf16ToUtf8(std::u16string_view text);

// Invalid or truncated sequences become U+FFFD, one per offending byte.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace platform
