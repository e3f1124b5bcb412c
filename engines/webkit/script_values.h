// Script values as the host holds them, and a bound function's call: its
// arguments' texts in, its result out, both over the frames of wire.h.
#pragma once

#include <cstdint>
#include <string>

#include "engine_api/webview_api.h"
#include "engines/webkit/wire.h"

namespace webkit_engine {

// A script value: a tag in the top byte; strings and arguments also carry
// the call's serial and an index.
enum class Tag : std::uint8_t { Undefined = 0, Null = 1, Boolean = 2, Number = 3, String = 4, Argument = 5 };

inline jsValue MakeValue(Tag tag, std::uint32_t low, std::uint32_t serial = 0) {
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(tag) << 56) | (static_cast<std::uint64_t>(serial & 0xffffffu) << 32) | low;
  return static_cast<jsValue>(bits);
}
inline Tag TagOf(jsValue value) { return static_cast<Tag>(static_cast<std::uint64_t>(value) >> 56); }
inline std::uint32_t LowOf(jsValue value) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)); }
inline std::uint32_t SerialOf(jsValue value) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) >> 32) & 0xffffffu);
}

// The value's text: "undefined" for a value of another call or none.
std::u16string TextOf(jsExecState es, jsValue value);

// Runs the bound function a Call question names; the answer frame. An
// OversizedCall's (`textless`) arguments are counted but have no text.
std::string AnswerCall(FrameReader& reader, bool textless = false);

// An argument of an oversized call: jsToString and jsToStringW give no
// text for it, and the host's function answers its failure value.
bool IsTextless(jsExecState es, jsValue value);

}  // namespace webkit_engine
