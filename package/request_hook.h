// Serving the engine's requests for the page application's files from the
// package in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine_api/webview_api.h"

namespace vorlix {

// The package key a file:// address names: what follows the first "source/"
// of its normalised name, the query cut off. None for any other address.
std::optional<std::string> PackageKeyForUrl(std::string_view url);

// Registered with wkeOnLoadUrlBegin. True when the job was answered with an
// entry's MIME type and bytes; false leaves the request to the engine.
bool WKE_CALL OnLoadUrlBegin(wkeWebView view, void* param, const char* url, wkeNetJob job);

}  // namespace vorlix
