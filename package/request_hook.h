// Serving the engine's requests for the page application's files from the
// package in memory.
#pragma once

#include "app/webview_api.h"

namespace vorlix {

// Registered with wkeOnLoadUrlBegin. True when the job was answered with an
// entry's MIME type and bytes; false leaves the request to the engine.
bool WKE_CALL OnLoadUrlBegin(wkeWebView view, void* param, const char* url, wkeNetJob job);

}  // namespace vorlix
