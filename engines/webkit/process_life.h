// The web process's life under one web view: when it ends (a crash, the
// memory limit, a kill) the page the user was on comes back, and a crash
// loop ends at a page of the engine's own instead of spinning, and that
// page's own end is met by a back-off.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

#include "engines/webkit/back_off.h"

struct wkeWebViewObject;

namespace webkit_engine {

// Three ends within this time stop the reloads.
constexpr gint64 kCrashLoopWindowUs = 60 * G_USEC_PER_SEC;
constexpr std::size_t kCrashLoopEnds = 3;

struct PageLife {
  std::string page;      // the last document shown, other than the error page
  std::string hostHtml;  // the host's own document (wkeLoadHTML) and its address
  std::string hostBase;
  bool showingError = false;  // also while its process is gone, until the next load
  std::deque<gint64> ends;    // monotonic times of the web process's recent ends
  BackOff backOff{[]() -> std::int64_t { return g_get_monotonic_time(); }};
  guint pendingReload = 0;    // an idle call, or a back-off's timeout
};

// wkeLoadHTML's document, shown again when it was the page on screen.
void RememberHostDocument(wkeWebViewObject* view, const std::string& html, const std::string& base);
// From "load-changed": the page a reload brings back.
void NoteCommitted(wkeWebViewObject* view);
// From "web-process-terminated".
void OnWebProcessTerminated(WebKitWebView* widget, WebKitWebProcessTerminationReason reason, gpointer view);
// The page again, as after a crash.
void ReloadPage(wkeWebViewObject* view);
// "key-press-event" of the widget: Enter on the error page, or where it
// stood when its process is gone, brings the page back at once. Taken in
// this process, since no page script may be there to take it.
gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer view);
// The view's widget is going: no reload may touch it.
void ForgetPageLife(wkeWebViewObject* view);

}  // namespace webkit_engine
