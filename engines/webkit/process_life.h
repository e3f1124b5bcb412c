// The web process's life under one web view: when it ends (a crash, the
// memory limit, a kill) the page the user was on comes back, and a crash
// loop ends at a page of the engine's own instead of spinning.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

struct wkeWebViewObject;

namespace webkit_engine {

// Three ends within this time stop the reloads.
constexpr gint64 kCrashLoopWindowUs = 60 * G_USEC_PER_SEC;
constexpr std::size_t kCrashLoopEnds = 3;

// The navigation the error page asks for on Enter; never announced to the
// host, it brings the page back as after a crash.
constexpr char kReloadAddress[] = "about:blank#vorlix-reload";

struct PageLife {
  std::string page;      // the last document shown, other than the error page
  std::string hostHtml;  // the host's own document (wkeLoadHTML) and its address
  std::string hostBase;
  bool showingError = false;
  std::deque<gint64> ends;  // monotonic times of the web process's recent ends
  guint pendingReload = 0;
};

// wkeLoadHTML's document, shown again when it was the page on screen.
void RememberHostDocument(wkeWebViewObject* view, const std::string& html, const std::string& base);
// From "load-changed": the page a reload brings back.
void NoteCommitted(wkeWebViewObject* view);
// From "web-process-terminated".
void OnWebProcessTerminated(WebKitWebView* widget, WebKitWebProcessTerminationReason reason, gpointer view);
// The page again, as after a crash (also the error page's Enter).
void ReloadPage(wkeWebViewObject* view);
// The view's widget is going: no reload may touch it.
void ForgetPageLife(wkeWebViewObject* view);

}  // namespace webkit_engine
