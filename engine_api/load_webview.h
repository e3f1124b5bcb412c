// Loading the engine library and resolving its entry points.
#pragma once

#include <string>

namespace vorlix {

// Loads the library, initialises the engine and resolves every entry point
// into Wke(). False when the library cannot be loaded. Each missing entry
// point is named in a message box and answered by a stand-in that does
// nothing, so the start goes on.
bool LoadWebViewApi(const std::u16string& libraryPath);

}  // namespace vorlix
