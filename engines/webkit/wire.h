// The messages between the engine library (UI process) and its web process
// extension: length-prefixed frames on a Unix stream socket, strictly one
// question and one answer at a time, both sides on the same machine (native
// byte order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace webkit_engine {

// Only trusted peers talk on the socket, but a frame this large is a fault.
constexpr std::uint32_t kMaxFrameBytes = 256u * 1024u * 1024u;

// A call's arguments together, in UTF-16 units (64 MiB): a call over it is
// sent without its texts (OversizedCall), so that it fails alone, with its
// function's failure value, and the channel stays.
constexpr std::uint64_t kMaxCallArgumentUnits = 32u * 1024u * 1024u;

// The package scheme: file:///X answered by the host is loaded as
// vorlixpkg:///X, so relative addresses inside it keep their folders.
constexpr char kPackageScheme[] = "vorlixpkg";

enum class MessageKind : std::uint8_t {
  Hello = 1,     // token: the extension proves it was started by this library
  Bindings = 2,  // page id -> names and declared counts
  Call = 3,      // page id, name, argument texts -> result
  Request = 4,   // page id, URL -> verdict
  OversizedCall = 5,  // page id, name, argument count -> result (the texts could not come)
};

enum class ResultKind : std::uint8_t { Undefined = 0, Null = 1, Boolean = 2, Number = 3, String = 4 };

enum class Verdict : std::uint8_t {
  GoOn = 0,         // not answered: the engine loads it itself
  FromPackage = 1,  // answered: load it from the package scheme
  Blocked = 2,      // answered, but not under a file:// address: fetch nothing
};

struct BindingInfo {
  std::string name;
  std::uint32_t declared = 0;
};

class FrameWriter {
 public:
  FrameWriter& U8(std::uint8_t value);
  FrameWriter& U32(std::uint32_t value);
  FrameWriter& U64(std::uint64_t value);
  FrameWriter& I32(std::int32_t value);
  FrameWriter& Text(const std::string& text);     // UTF-8 or bytes
  FrameWriter& Wide(const std::u16string& text);  // UTF-16 units, any value
  const std::string& bytes() const { return bytes_; }

 private:
  void Raw(const void* data, std::size_t size);
  template <typename T>
  FrameWriter& Fixed(T value);
  std::string bytes_;
};

// Reads what FrameWriter wrote; after any short read ok() is false and every
// further read gives zero or empty values.
class FrameReader {
 public:
  explicit FrameReader(const std::string& bytes) : bytes_(bytes) {}
  std::uint8_t U8();
  std::uint32_t U32();
  std::uint64_t U64();
  std::int32_t I32();
  std::string Text();
  std::u16string Wide();
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && offset_ == bytes_.size(); }

 private:
  bool Raw(void* data, std::size_t size);
  template <typename T>
  T Fixed();
  const std::string& bytes_;
  std::size_t offset_ = 0;
  bool ok_ = true;
};

// Blocking; false when the peer has gone or sent a frame out of bounds.
// One system call for header and body, neither copied.
bool SendFrame(int fd, const std::string& body);

// The frames coming in on one socket. Each read takes whatever has come,
// so a frame's header and body usually arrive in one system call; bytes of
// a next frame read with them are kept for it.
class FrameReceiver {
 public:
  explicit FrameReceiver(int fd) : fd_(fd) {}
  // Blocking; false when the peer has gone or sent a frame out of bounds.
  bool Receive(std::string& body);
  // Whether a frame (or the peer's end) comes within `micros`, looked for
  // without sleeping, the looking being the reading: a process put to
  // sleep for an answer due in a few microseconds takes far longer than
  // that to wake (most of a call's round trip was the two processes'
  // wake-ups).
  bool ArrivesSoon(long micros);
  // Whether a whole frame (or a header out of bounds) has been read already:
  // the socket then shows nothing more for it.
  bool HasFrame() const;

 private:
  // Appends what has come; 0 when nothing has (not waiting), -1 when the
  // peer has gone or failed.
  int ReadSome(bool wait);
  int fd_;
  std::string pending_;
  bool ended_ = false;
};

// How long the extension looks for the answer before it sleeps, and the UI
// process for a page's next call before it goes back to its main loop.
constexpr long kAnswerSpinMicros = 100;
constexpr long kNextCallSpinMicros = 50;
// At most this many questions are answered without going back to the main
// loop, so that a page calling in a tight loop does not hold up the window.
constexpr int kQuestionsPerWakeUp = 64;

}  // namespace webkit_engine
