// Loading the engine library and resolving its entry points.
#pragma once

#include <functional>
#include <string>

#include "engine_api/webview_api.h"

namespace vorlix {

// Loads the library, initialises the engine and resolves every entry point
// into Wke(). False when the library cannot be loaded. Each missing entry
// point is named in a message box and answered by a stand-in that does
// nothing, so the start goes on.
bool LoadWebViewApi(const std::u16string& libraryPath);

// Resolves by name, in the list's order, each entry point of api not yet set
// from a loaded library (a handle of platform::LoadSharedLibrary); each one
// the library lacks is named to lacking and answered by the stand-in.
// LoadWebViewApi's own step, also how the tests load an engine.
void ResolveEntryPoints(void* library, WebViewApi& api, const std::function<void(const char* name)>& lacking);

}  // namespace vorlix
