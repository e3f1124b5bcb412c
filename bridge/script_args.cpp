// The three argument forms over the engine's text operations.
#include "bridge/script_args.h"

#include "bridge/text_conversion.h"
#include "platform/platform.h"

namespace vorlix {

std::string ScriptArgText(jsExecState es, int index) {
  return WideToNarrow(ScriptArgWide(es, index), platform::kAnsiCodePage);
}

std::string ScriptArgKey(jsExecState es, int index) {
  const jsValue value = Wke().jsArg(es, index);
  const char* text = Wke().jsToString(es, value);
  return text ? std::string(text) : std::string();
}

std::u16string ScriptArgWide(jsExecState es, int index) {
  const jsValue value = Wke().jsArg(es, index);
  const wkeWChar* text = Wke().jsToStringW(es, value);
  return text ? std::u16string(text) : std::u16string();
}

jsValue ScriptString(jsExecState es, const std::u16string& text) { return Wke().jsStringW(es, text.c_str()); }

}  // namespace vorlix
