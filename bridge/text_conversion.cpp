// Text conversions over the platform layer's code-page calls.
#include "bridge/text_conversion.h"

#include "platform/platform.h"
#include "platform/utf.h"

namespace vorlix {

std::string WideToNarrow(const std::u16string& text, unsigned codePage) {
  const std::u16string::size_type n = text.find(u'\0');
  std::string narrow = platform::WideToCodePage(codePage, std::u16string_view(text).substr(0, n));
  narrow.resize(narrow.find('\0') == std::string::npos ? narrow.size() : narrow.find('\0'));
  return narrow;
}

std::u16string NarrowToWide(const std::string& text) {
  std::u16string wide = platform::AnsiToWide(std::string_view(text.c_str()));
  const std::u16string::size_type zero = wide.find(u'\0');
  if (zero != std::u16string::npos) wide.resize(zero);
  return wide;
}

std::string AnsiFromUtf8(const char* utf8) {
  return WideToNarrow(platform::Utf8ToUtf16(utf8), platform::kAnsiCodePage);
}

}  // namespace vorlix
