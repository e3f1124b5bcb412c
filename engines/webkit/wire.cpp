// Frames and text forms shared by the engine library and its extension.
#include "engines/webkit/wire.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace webkit_engine {

void FrameWriter::Raw(const void* data, std::size_t size) {
  bytes_.append(static_cast<const char*>(data), size);
}

template <typename T>
FrameWriter& FrameWriter::Fixed(T value) {
  Raw(&value, sizeof value);
  return *this;
}

FrameWriter& FrameWriter::U8(std::uint8_t value) { return Fixed(value); }
FrameWriter& FrameWriter::U32(std::uint32_t value) { return Fixed(value); }
FrameWriter& FrameWriter::U64(std::uint64_t value) { return Fixed(value); }
FrameWriter& FrameWriter::I32(std::int32_t value) { return Fixed(value); }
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

template <typename T>
T FrameReader::Fixed() {
  T value;
  Raw(&value, sizeof value);
  return value;
}

std::uint8_t FrameReader::U8() { return Fixed<std::uint8_t>(); }
std::uint32_t FrameReader::U32() { return Fixed<std::uint32_t>(); }
std::uint64_t FrameReader::U64() { return Fixed<std::uint64_t>(); }
std::int32_t FrameReader::I32() { return Fixed<std::int32_t>(); }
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

bool SendFrame(int fd, const std::string& body) {
  if (body.size() > kMaxFrameBytes) return false;
  const auto size = static_cast<std::uint32_t>(body.size());
  iovec parts[2] = {{const_cast<std::uint32_t*>(&size), sizeof size},
                    {const_cast<char*>(body.data()), body.size()}};
  std::size_t left = sizeof size + body.size();
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  while (left > 0) {
    const ssize_t written = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    left -= static_cast<std::size_t>(written);
    // A short write (a large frame): go on after what was taken.
    for (std::size_t taken = static_cast<std::size_t>(written); taken > 0;) {
      const std::size_t step = std::min(taken, message.msg_iov->iov_len);
      message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + step;
      message.msg_iov->iov_len -= step;
      taken -= step;
      if (message.msg_iov->iov_len == 0 && message.msg_iovlen > 1) {
        ++message.msg_iov;
        --message.msg_iovlen;
      }
    }
  }
  return true;
}

bool FrameReceiver::HasFrame() const {
  std::uint32_t size = 0;
  if (pending_.size() < sizeof size) return false;
  std::memcpy(&size, pending_.data(), sizeof size);
  return size > kMaxFrameBytes || pending_.size() - sizeof size >= size;  // too large: fails at once
}

int FrameReceiver::ReadSome(bool wait) {
  if (ended_) return -1;
  // At least the rest of a frame whose header has come, read in place.
  std::size_t want = 16384;
  std::uint32_t size = 0;
  if (pending_.size() >= sizeof size) {
    std::memcpy(&size, pending_.data(), sizeof size);
    want = std::max(want, sizeof size + size - pending_.size());
  }
  const std::size_t had = pending_.size();
  pending_.resize(had + want);
  for (;;) {
    const ssize_t got = ::recv(fd_, pending_.data() + had, want, wait ? 0 : MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    pending_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got > 0) return 1;
    if (got < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    ended_ = true;
    return -1;
  }
}

bool FrameReceiver::Receive(std::string& body) {
  while (!HasFrame()) {
    if (ReadSome(true) < 0) return false;
  }
  std::uint32_t size = 0;
  std::memcpy(&size, pending_.data(), sizeof size);
  if (size > kMaxFrameBytes) return false;
  body.assign(pending_, sizeof size, size);
  pending_.erase(0, sizeof size + size);
  return true;
}

bool FrameReceiver::ArrivesSoon(long micros) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (HasFrame()) return true;
    const int got = ReadSome(false);
    if (got < 0) return true;  // the end: Receive reports it
    if (got > 0) continue;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if ((now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000 >= micros) return false;
  }
}

}  // namespace webkit_engine
