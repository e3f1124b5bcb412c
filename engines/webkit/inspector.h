// WebKit's own inspector for wkeShowDevtools, docked below the page, and
// the host's callback once it is on screen.
#pragma once

#include "engines/webkit/engine_state.h"

namespace webkit_engine {

void ShowDevtools(wkeWebViewObject* view, wkeShowDevtoolsCallback callback, void* param);
// The view's widget is going: no callback comes any more.
void ForgetDevtools(wkeWebViewObject* view);

}  // namespace webkit_engine
