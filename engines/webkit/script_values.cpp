#include "engines/webkit/script_values.h"

#include "engines/webkit/engine_state.h"
#include "platform/utf.h"

namespace webkit_engine {
namespace {

const std::u16string* TextOfValue(const jsExecStateObject& state, jsValue value) {
  if (SerialOf(value) != (state.serial & 0xffffffu)) return nullptr;
  const std::uint32_t index = LowOf(value);
  if (TagOf(value) == Tag::String && index < state.strings.size()) return &state.strings[index];
  if (TagOf(value) == Tag::Argument && index < state.args.size()) return &state.args[index];
  return nullptr;
}

void WriteResult(const jsExecStateObject& state, jsValue result, FrameWriter& answer) {
  switch (TagOf(result)) {
    case Tag::Null:
      answer.U8(static_cast<std::uint8_t>(ResultKind::Null));
      return;
    case Tag::Boolean:
      answer.U8(static_cast<std::uint8_t>(ResultKind::Boolean)).U8(LowOf(result) != 0 ? 1 : 0);
      return;
    case Tag::Number:
      answer.U8(static_cast<std::uint8_t>(ResultKind::Number)).I32(static_cast<std::int32_t>(LowOf(result)));
      return;
    case Tag::String:
    case Tag::Argument: {
      const std::u16string* text = TextOfValue(state, result);
      if (!text && TagOf(result) == Tag::Argument) {
        answer.U8(static_cast<std::uint8_t>(ResultKind::Undefined));
        return;
      }
      if (!text) {
        Complain("a bound function returned a value of another call");
        answer.U8(static_cast<std::uint8_t>(ResultKind::Undefined));
        return;
      }
      answer.U8(static_cast<std::uint8_t>(ResultKind::String)).Wide(*text);
      return;
    }
    case Tag::Undefined:
      break;
  }
  answer.U8(static_cast<std::uint8_t>(ResultKind::Undefined));
}

}  // namespace

std::string AnswerCall(FrameReader& reader, bool textless) {
  const wkeWebViewObject* view = FindPage(reader.U64());
  const std::string name = reader.Text();
  jsExecStateObject state;
  const std::uint32_t count = reader.U32();
  state.textless = textless;
  if (textless) {
    // Counted, but no text: a count cannot ask for more than the frame held.
    if (reader.ok() && count <= kMaxFrameBytes) state.args.resize(count);
  } else {
    for (std::uint32_t i = 0; i < count && reader.ok(); ++i) state.args.push_back(reader.Wide());
  }
  FrameWriter answer;
  const Binding* binding = nullptr;
  for (const Binding& each : State().bindings) {
    if (each.name == name) binding = &each;
  }
  if (!view || !reader.atEnd() || !binding) {
    answer.U8(static_cast<std::uint8_t>(ResultKind::Undefined));
    return answer.bytes();
  }
  Engine& engine = State();
  state.serial = ++engine.nextSerial;
  jsValue result;
  {
    const auto serving = engine.handles.ServingCall(&state);
    ReleaseLent();
    const jsNativeFunction function = binding->function;  // the table may grow during the call
    result = function(&state);
  }
  ReleaseLent();
  WriteResult(state, result, answer);
  return answer.bytes();
}

bool IsTextless(jsExecState es, jsValue value) {
  return es && es->textless && TagOf(value) == Tag::Argument && SerialOf(value) == (es->serial & 0xffffffu) &&
         LowOf(value) < es->args.size();
}

std::u16string TextOf(jsExecState es, jsValue value) {
  switch (TagOf(value)) {
    case Tag::Null:
      return u"null";
    case Tag::Boolean:
      return LowOf(value) ? u"true" : u"false";
    case Tag::Number:
      return platform::Utf8ToUtf16(std::to_string(static_cast<std::int32_t>(LowOf(value))));
    case Tag::String:
    case Tag::Argument:
      if (es) {
        if (const std::u16string* text = TextOfValue(*es, value)) return *text;
      }
      if (TagOf(value) == Tag::String) Complain("a string value of another call");
      break;  // a missing argument reads as undefined
    case Tag::Undefined:
      break;
  }
  return u"undefined";
}

}  // namespace webkit_engine
