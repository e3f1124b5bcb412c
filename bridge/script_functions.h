// The twenty native functions the page application calls.
#pragma once

namespace vorlix {

// Registers every script function with the engine, once, after the engine
// is loaded and before the first page is.
void BindScriptFunctions();

}  // namespace vorlix
