// UTF-8 and UTF-16 without the system: used where the text's encoding is
// fixed (UTF-8 code page, debugger lines on Linux, names from the password
// database), so both systems give the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Lone surrogates become U+FFFD, as the system's UTF-8 conversion does.
std::string Utf16ToUtf8(std::u16string_view text);

// False, leaving `utf8` as it was, when `text` holds a lone surrogate: its
// UTF-8 form would stand for other text.
bool ExactUtf8(std::u16string_view text, std::string& utf8);

// Invalid or truncated sequences become U+FFFD, one per offending byte.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace platform
