// The engine's one web context and the web views made in it.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace webkit_engine {

// Makes the context once: storage folders, extension, channel, scheme.
void SetUpContext();

// The start page's base: the program folder (the current one), so that
// relative addresses resolve there.
std::string CurrentFolderUri();

// A web view of the engine's context with its settings; a floating widget.
GtkWidget* NewWebView();

}  // namespace webkit_engine
