// Linux side of the platform layer. The ANSI code page is fixed to 936
// through glibc's iconv, so narrow text and database files hold the same
// bytes as on the Windows target.
#include <iconv.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/utf.h"

namespace platform {
namespace {

constexpr const char* kAnsiCharset = "CP936";

// One converter per direction, opened on first use and reset before each
// conversion; the host converts on one thread only.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`; a sequence the target lacks, or an invalid or cut
  // short input sequence, becomes `fallback` and `skip(in)` input bytes go.
  template <typename Skip>
  bool Run(std::string_view in, std::string_view fallback, std::string& out, Skip skip) {
    if (!ok()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::vector<char> buffer(in.size() * 4 + 16);
    while (srcLeft > 0) {
      char* dst = buffer.data();
      std::size_t dstLeft = buffer.size();
      const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer.data(), buffer.size() - dstLeft);
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      if (errno != EILSEQ && errno != EINVAL) return false;
      const std::size_t n = skip(std::string_view(src, srcLeft));
      out.append(fallback);
      src += n;
      srcLeft -= n;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t cd_;
};

std::size_t Utf8SequenceLength(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return n < rest.size() ? n : rest.size();
}

}  // namespace

std::string WideToCodePage(unsigned codePage, std::u16string_view text) {
  if (codePage == kUtf8CodePage) return Utf16ToUtf8(text);
  if (codePage != kAnsiCodePage && codePage != 936) return {};
  // Lone surrogates have no GBK form either; they reach iconv as U+FFFD,
  // which it refuses, and come out as '?' like every unmappable character.
  static Converter toAnsi(kAnsiCharset, "UTF-8");
  std::string out;
  if (!toAnsi.Run(Utf16ToUtf8(text), "?", out, Utf8SequenceLength)) return {};
  return out;
}

std::u16string AnsiToWide(std::string_view text) {
  static Converter fromAnsi("UTF-8", kAnsiCharset);
  std::string utf8;
  if (!fromAnsi.Run(text, "?", utf8, [](std::string_view) { return std::size_t{1}; })) return {};
  return Utf8ToUtf16(utf8);
}

void WriteDebuggerLine(const std::u16string& text) {
  const std::string line = Utf16ToUtf8(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void ShowMessageBox(const std::u16string& text, const std::u16string& caption) {
  // No window system yet at this layer: the box is one line on standard error.
  const std::string line = "[" + Utf16ToUtf8(caption) + "] " + Utf16ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

bool AccountName(std::u16string& name, std::size_t capacity) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return false;
  }
  std::u16string wide = Utf8ToUtf16(found->pw_name);
  if (wide.size() + 1 > capacity) return false;
  name = std::move(wide);
  return true;
}

}  // namespace platform
