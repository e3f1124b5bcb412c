// The entry points an engine library exports, declared from the host's own
// list (engine_api/webview_api.h), so that a signature drifting from what the host
// resolves fails to compile in the engine.
#pragma once

#include "engine_api/webview_api.h"

#if defined(_WIN32)
// On cdecl functions: plain export names (no underscore, no @N).
#define VORLIX_ENGINE_EXPORT __declspec(dllexport)
#else
#define VORLIX_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#define VORLIX_ENGINE_DECLARE_EXPORT(ret, name, params) VORLIX_ENGINE_EXPORT ret WKE_CALL name params;
extern "C" {
VORLIX_WEBVIEW_ENTRY_POINTS(VORLIX_ENGINE_DECLARE_EXPORT)
}
#undef VORLIX_ENGINE_DECLARE_EXPORT
