// Moving text between UTF-16 (system and script calls) and narrow text in a
// code page (everything the host keeps, builds and stores).
#pragma once

#include <string>
#include <string_view>

namespace vorlix {

// UTF-16 text up to its first zero unit, in the given code page (0: ANSI).
// Characters the code page lacks become its default character; an empty
// input or a failed conversion gives empty text.
std::string WideToNarrow(const std::u16string& text, unsigned codePage);

// ANSI code page text up to its first zero byte, as UTF-16. A failed
// conversion gives empty text.
std::u16string NarrowToWide(std::string_view text);

// A narrow literal written in this source as UTF-8, in the ANSI code page:
// how the host spells its Chinese messages and values.
std::string NarrowFromUtf8(const char* utf8);

}  // namespace vorlix
