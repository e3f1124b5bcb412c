// The three argument forms over the engine's text operations.
#include "bridge/script_args.h"

#include <utility>

#include "bridge/text_conversion.h"
#include "platform/platform.h"

namespace vorlix {

std::string ScriptArgText(jsExecState es, int index) {
  return WideToNarrow(ScriptArgWide(es, index), platform::kAnsiCodePage);
}

bool ScriptArgPath(jsExecState es, int index, std::string& path) {
  const std::u16string wide = ScriptArgWide(es, index);
  std::string narrow = WideToNarrow(wide, platform::kAnsiCodePage);
  if (NarrowToWide(narrow) != std::u16string_view(wide).substr(0, wide.find(u'\0'))) return false;
  path = std::move(narrow);
  return true;
}

std::string ScriptArgKey(jsExecState es, int index) {
  const jsValue value = Wke().jsArg(es, index);
  const char* text = Wke().jsToString(es, value);
  if (!text) throw ArgumentWithoutText();
  return std::string(text);
}

std::u16string ScriptArgWide(jsExecState es, int index) {
  const jsValue value = Wke().jsArg(es, index);
  const wkeWChar* text = Wke().jsToStringW(es, value);
  if (!text) throw ArgumentWithoutText();
  return std::u16string(text);
}

jsValue ScriptString(jsExecState es, const std::u16string& text) { return Wke().jsStringW(es, text.c_str()); }

}  // namespace vorlix
