// Answered requests served from memory: files under the package scheme, an
// answered main document under its own file:// address.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "engines/webkit/engine_state.h"

namespace webkit_engine {

// The package scheme's handler (registered on the web context).
void OnPackageRequest(WebKitURISchemeRequest* request, gpointer);

// Shows an answered main document from the main loop, outside the
// navigation decision it was answered in.
void ShowAnsweredDocument(wkeWebViewObject* view, const std::string& url, const Answer& answer);

}  // namespace webkit_engine
