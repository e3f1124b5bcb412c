// How a script function reads its arguments and makes its result. Every
// text the engine lends is copied before the next engine call.
#pragma once

#include <stdexcept>
#include <string>

#include "engine_api/webview_api.h"

namespace vorlix {

// Thrown when the engine has no text for an argument (an argument it could
// not carry, or a failure of its own): the call then answers its
// function's failure value, never a guess such as an empty where-text.
struct ArgumentWithoutText : std::runtime_error {
  ArgumentWithoutText() : std::runtime_error("the engine gave no text for an argument") {}
};

// Free text: the argument's UTF-16 text in the ANSI code page. For JSON
// texts, where-texts and paths. Does not ask the argument count.
std::string ScriptArgText(jsExecState es, int index);

// A path from the page in the ANSI code page, for the C runtime's file
// calls. False when the code page cannot hold the text: its narrow form
// would name another file (characters it lacks become '?').
bool ScriptArgPath(jsExecState es, int index, std::string& path);

// Key text: the engine's own narrow text, for short ASCII keys (table names,
// column and order lists, file-type keys).
std::string ScriptArgKey(jsExecState es, int index);

// Wide text: the UTF-16 text as it is, for texts handed on to the system.
std::u16string ScriptArgWide(jsExecState es, int index);

// A script string holding `text` up to its first zero unit.
jsValue ScriptString(jsExecState es, const std::u16string& text);

}  // namespace vorlix
