// Frames and text forms shared by the engine library and its extension.
#include "engines/webkit/wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/utf.h"

namespace webkit_engine {

void FrameWriter::Raw(const void* data, std::size_t size) {
  bytes_.append(static_cast<const char*>(data), size);
}

FrameWriter& FrameWriter::U8(std::uint8_t value) {
  Raw(&value, sizeof value);
  return *this;
}
FrameWriter& FrameWriter::U32(std::uint32_t value) {
  Raw(&value, sizeof value);
  return *this;
}
FrameWriter& FrameWriter::U64(std::uint64_t value) {
  Raw(&value, sizeof value);
  return *this;
}
FrameWriter& FrameWriter::I32(std::int32_t value) {
  Raw(&value, sizeof value);
  return *this;
}
FrameWriter& FrameWriter::Text(const std::string& text) {
  U32(static_cast<std::uint32_t>(text.size()));
  Raw(text.data(), text.size());
  return *this;
}
FrameWriter& FrameWriter::Wide(const std::u16string& text) {
  U32(static_cast<std::uint32_t>(text.size()));
  Raw(text.data(), text.size() * sizeof(char16_t));
  return *this;
}

bool FrameReader::Raw(void* data, std::size_t size) {
  if (!ok_ || bytes_.size() - offset_ < size) {
    ok_ = false;
    std::memset(data, 0, size);
    return false;
  }
  std::memcpy(data, bytes_.data() + offset_, size);
  offset_ += size;
  return true;
}

std::uint8_t FrameReader::U8() {
  std::uint8_t value;
  Raw(&value, sizeof value);
  return value;
}
std::uint32_t FrameReader::U32() {
  std::uint32_t value;
  Raw(&value, sizeof value);
  return value;
}
std::uint64_t FrameReader::U64() {
  std::uint64_t value;
  Raw(&value, sizeof value);
  return value;
}
std::int32_t FrameReader::I32() {
  std::int32_t value;
  Raw(&value, sizeof value);
  return value;
}
std::string FrameReader::Text() {
  const std::uint32_t size = U32();
  if (!ok_ || bytes_.size() - offset_ < size) {
    ok_ = false;
    return {};
  }
  std::string text = bytes_.substr(offset_, size);
  offset_ += size;
  return text;
}
std::u16string FrameReader::Wide() {
  const std::uint32_t units = U32();
  // Checked before allocating: the count comes from the peer.
  if (!ok_ || (bytes_.size() - offset_) / sizeof(char16_t) < units) {
    ok_ = false;
    return {};
  }
  std::u16string text(units, u'\0');
  Raw(text.data(), units * sizeof(char16_t));
  return text;
}

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool SendFrame(int fd, const std::string& body) {
  if (body.size() > kMaxFrameBytes) return false;
  const auto size = static_cast<std::uint32_t>(body.size());
  std::string frame(reinterpret_cast<const char*>(&size), sizeof size);
  frame += body;  // one write: the peer never sees half a header
  return WriteAll(fd, frame.data(), frame.size());
}

bool ReadableSoon(int fd, long micros) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) > 0) return true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if ((now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000 >= micros) return false;
  }
}

bool ReceiveFrame(int fd, std::string& body) {
  std::uint32_t size = 0;
  if (!ReadAll(fd, reinterpret_cast<char*>(&size), sizeof size) || size > kMaxFrameBytes) return false;
  body.assign(size, '\0');
  return ReadAll(fd, body.data(), size);
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool JsonStringToUtf16(const std::string& json, std::u16string& text) {
  text.clear();
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return false;
  std::string run;  // raw UTF-8 between escapes
  const auto flush = [&] {
    text += platform::Utf8ToUtf16(run);
    run.clear();
  };
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    const char c = json[i];
    if (c != '\\') {
      run += c;
      continue;
    }
    if (i + 2 >= json.size()) return false;
    flush();
    const char e = json[++i];
    switch (e) {
      case '"':
        text += u'"';
        break;
      case '\\':
        text += u'\\';
        break;
      case '/':
        text += u'/';
        break;
      case 'b':
        text += u'\b';
        break;
      case 'f':
        text += u'\f';
        break;
      case 'n':
        text += u'\n';
        break;
      case 'r':
        text += u'\r';
        break;
      case 't':
        text += u'\t';
        break;
      case 'u': {
        if (i + 4 > json.size() - 2) return false;  // four digits before the closing quote
        int unit = 0;
        for (int k = 1; k <= 4; ++k) {
          const int digit = HexValue(json[i + static_cast<std::size_t>(k)]);
          if (digit < 0) return false;
          unit = unit * 16 + digit;
        }
        text += static_cast<char16_t>(unit);
        i += 4;
        break;
      }
      default:
        return false;
    }
  }
  flush();
  return true;
}

std::string Utf16ToJsonString(const std::u16string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  json.reserve(text.size() + 2);
  for (const char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7f && unit != u'"' && unit != u'\\') {
      json += static_cast<char>(unit);
      continue;
    }
    json += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) json += kHex[(unit >> shift) & 0xf];
  }
  json += '"';
  return json;
}

}  // namespace webkit_engine
