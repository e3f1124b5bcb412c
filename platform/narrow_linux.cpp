// ANSI text on Linux: the code page is fixed to 936 through glibc's iconv,
// so narrow text and database files hold the same bytes as on the Windows
// target. Decoding goes through a table made from iconv's own answers.
#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/narrow_linux.h"
#include "platform/platform.h"
#include "platform/utf.h"

namespace platform {
namespace {

constexpr const char* kNarrowCharset = "CP936";

// One converter per direction and thread, opened on the thread's first use
// and reset before each conversion: an iconv descriptor keeps its state
// between calls, and any thread may convert (the database opens on one of
// its own at the start).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t handle() const { return cd_; }

  // Converts all of `in`; a sequence the target lacks, or an invalid or cut
  // short input sequence, loses `skip(rest)` input bytes and gives one '?',
  // or two for a four-byte UTF-8 sequence (a pair of UTF-16 units).
  template <typename Skip>
  bool Run(std::string_view in, std::string& out, Skip skip) {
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
      out.append(n == 4 ? "??" : "?");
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
  // Unmappable characters become one '?' per UTF-16 unit, as the system's
  // conversion gives them: a character beyond the BMP (four UTF-8 bytes, two
  // units) gives "??". Lone surrogates reach iconv as U+FFFD and give '?'.
  thread_local Converter toNarrow(kNarrowCharset, "UTF-8");
  std::string out;
  if (!toNarrow.Run(Utf16ToUtf8(text), out, Utf8SequenceLength)) return {};
  return out;
}

namespace {

Converter& FromNarrow() {
  thread_local Converter converter("UTF-8", kNarrowCharset);
  return converter;
}

// CP936 is stateless and every character is one byte or a lead byte and a
// trail byte, so iconv's answer for one byte or one pair is its answer
// anywhere in a text. The table holds those answers, asked of iconv once;
// an answer outside that shape stays unsettled and sends the text to iconv.
// One table serves every thread: the single bytes are asked as it is made,
// a lead byte's row under a lock when first met, and a row never changes
// once it is published.
class NarrowTable {
 public:
  NarrowTable() {
    for (int byte = 0; byte < 256; ++byte) {
      const char one[] = {static_cast<char>(byte)};
      single_[byte] = Ask(std::string_view(one, 1));
    }
  }

  bool Decode(std::string_view text, std::u16string& out) {
    out.resize(text.size());  // never more units than bytes
    char16_t* const first = &out[0];
    char16_t* dst = first;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
      const char16_t single = single_[bytes[i]];
      if (single < kReplaced) {
        *dst++ = single;
        ++i;
        continue;
      }
      if (single == kUnsettled) return false;
      if (single == kLead && i + 1 < size) {
        const char16_t pair = Row(bytes[i])[bytes[i + 1]];
        if (pair == kUnsettled) return false;
        if (pair != kReplaced) {
          *dst++ = pair;
          i += 2;
          continue;
        }
      }
      // A refused byte, a lead cut short at the end, or a lead whose pair is
      // refused: '?' for that byte alone, and the next starts afresh.
      *dst++ = u'?';
      ++i;
    }
    out.resize(static_cast<std::size_t>(dst - first));
    return true;
  }

 private:
  // Marks in the table; answers that are these units themselves stay unsettled.
  static constexpr char16_t kReplaced = 0xFFFC;
  static constexpr char16_t kLead = 0xFFFD;
  static constexpr char16_t kUnsettled = 0xFFFE;

  // iconv's answer for `bytes` alone as a table entry: the one character
  // made of all of them, kReplaced when it refuses the first byte, kLead when
  // it waits for more, kUnsettled for anything else.
  static char16_t Ask(std::string_view bytes) {
    Converter& converter = FromNarrow();
    if (!converter.ok()) return kUnsettled;
    iconv_t cd = converter.handle();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(bytes.data());
    std::size_t srcLeft = bytes.size();
    char buffer[16];
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const int error = errno;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t produced = sizeof buffer - dstLeft;
    if (rc == static_cast<std::size_t>(-1)) {
      if (produced != 0 || srcLeft != bytes.size()) return kUnsettled;
      return error == EILSEQ ? kReplaced : error == EINVAL ? kLead : kUnsettled;
    }
    if (rc != 0 || srcLeft != 0) return kUnsettled;
    const std::u16string units = Utf8ToUtf16(std::string_view(buffer, produced));
    return units.size() == 1 && units[0] < kReplaced ? units[0] : kUnsettled;
  }

  using Pairs = std::array<char16_t, 256>;

  // The pairs of one lead byte, asked when the lead is first met.
  const Pairs& Row(unsigned char lead) {
    if (const Pairs* row = published_[lead].load(std::memory_order_acquire)) return *row;
    const std::lock_guard<std::mutex> lock(filling_);
    std::unique_ptr<Pairs>& row = rows_[lead];
    if (!row) {
      auto made = std::make_unique<Pairs>();
      for (int trail = 0; trail < 256; ++trail) {
        const char two[] = {static_cast<char>(lead), static_cast<char>(trail)};
        const char16_t entry = Ask(std::string_view(two, 2));
        (*made)[trail] = entry == kLead ? kUnsettled : entry;  // a pair that waits for more is no GBK
      }
      row = std::move(made);
      published_[lead].store(row.get(), std::memory_order_release);
    }
    return *row;
  }

  std::array<char16_t, 256> single_{};
  std::mutex filling_;
  std::array<std::unique_ptr<Pairs>, 256> rows_;     // under filling_
  std::array<std::atomic<const Pairs*>, 256> published_{};  // each row once complete
};

}  // namespace

std::u16string NarrowToWideThroughIconv(std::string_view text) {
  std::string utf8;
  if (!FromNarrow().Run(text, utf8, [](std::string_view) { return std::size_t{1}; })) return {};
  return Utf8ToUtf16(utf8);
}

bool NarrowToWideByTable(std::string_view text, std::u16string& out) {
  static NarrowTable table;  // shared by every thread
  return table.Decode(text, out);
}

std::u16string NarrowToWide(std::string_view text) {
  std::u16string wide;
  if (NarrowToWideByTable(text, wide)) return wide;
  return NarrowToWideThroughIconv(text);
}

}  // namespace platform
