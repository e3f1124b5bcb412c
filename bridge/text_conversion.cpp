// Text conversions over the platform layer's code-page calls.
#include "bridge/text_conversion.h"

#include <type_traits>

#include "platform/platform.h"
#include "platform/utf.h"

namespace vorlix {
namespace {

// Every code page the host converts with maps the ASCII range to itself, and
// most texts that cross (addresses, SQL, JSON) are ASCII: those skip the
// system's conversion and its buffers.
template <typename From, typename To>
bool CopyIfAscii(From text, To& out) {
  using Unit = std::make_unsigned_t<typename From::value_type>;
  for (const auto c : text) {
    if (static_cast<Unit>(c) >= 0x80) return false;
  }
  out.assign(text.begin(), text.end());
  return true;
}

bool AsciiCompatible(unsigned codePage) {
  return codePage == platform::kAnsiCodePage || codePage == 936 || codePage == platform::kUtf8CodePage;
}

}  // namespace

std::string WideToNarrow(const std::u16string& text, unsigned codePage) {
  const std::u16string_view upToNul = std::u16string_view(text).substr(0, text.find(u'\0'));
  std::string narrow;
  if (AsciiCompatible(codePage) && CopyIfAscii(upToNul, narrow)) return narrow;
  narrow = platform::WideToCodePage(codePage, upToNul);
  narrow.resize(narrow.find('\0') == std::string::npos ? narrow.size() : narrow.find('\0'));
  return narrow;
}

std::u16string NarrowToWide(std::string_view text) {
  const std::string_view upToNul = text.substr(0, text.find('\0'));
  std::u16string wide;
  if (CopyIfAscii(upToNul, wide)) return wide;
  wide = platform::NarrowToWide(upToNul);
  const std::u16string::size_type zero = wide.find(u'\0');
  if (zero != std::u16string::npos) wide.resize(zero);
  return wide;
}

std::string NarrowFromUtf8(const char* utf8) {
  return WideToNarrow(platform::Utf8ToUtf16(utf8), platform::kAnsiCodePage);
}

}  // namespace vorlix
