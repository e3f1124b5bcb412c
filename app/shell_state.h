// The process-wide handles of the application shell, set once during the
// start and kept until the process ends.
#pragma once

#include "engine_api/webview_api.h"

namespace vorlix {

extern wkeWindowHandle MainWindow;  // the top-level window
extern wkeWebView MainWebView;      // null until the start page is opened
extern wkeWindowHandle WebWindow;   // the web view's own window
extern bool UsePackage;             // serve the page application from the package
// Called after the page wrote its `settings` table (the interface's
// language among them); null until the shell sets it.
extern void (*SettingsWritten)();

}  // namespace vorlix
