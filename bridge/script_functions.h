// The native functions the page application calls: the twenty of the
// history and settings, and the text files of a class's exams.
#pragma once

namespace vorlix {

// Registers every script function with the engine, once, after the engine
// is loaded and before the first page is.
void BindScriptFunctions();

}  // namespace vorlix
