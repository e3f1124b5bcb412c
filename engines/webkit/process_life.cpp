// A web process that ends takes the page's script state with it, but WebKit
// starts a new one for the next load: the page is loaded again from the
// main loop, so the program goes on with the database as it was. The
// network process needs nothing here: WebKit starts a new one when a load
// asks for it.
#include "engines/webkit/process_life.h"

#include "engines/webkit/engine_state.h"

namespace webkit_engine {
namespace {

// Shown from memory once the reloads stop; Enter (OnKeyPress) brings the
// page back.
const char kErrorPage[] = R"HTML(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>页面已停止</title>
<style>
html, body { height: 100%; margin: 0; }
body { display: flex; align-items: center; justify-content: center; background: #f3f4f6;
       font: 18px sans-serif; color: #222; }
main { max-width: 640px; padding: 32px 40px; background: #fff; border-left: 6px solid #c0392b; }
h1 { margin: 0 0 16px; font-size: 26px; color: #c0392b; }
p { margin: 8px 0; line-height: 1.6; }
kbd { padding: 1px 8px; border: 1px solid #999; border-radius: 4px; background: #eee; }
</style></head>
<body><main>
<h1>练习页面多次意外停止</h1>
<p>显示练习页面的进程在一分钟内意外结束了三次，程序已停止自动重新载入。</p>
<p>已保存的练习记录都还在，没有丢失。</p>
<p>请按 <kbd>回车键</kbd> 重新载入练习页面。</p>
</main></body></html>
)HTML";

const char* WhyItEnded(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "went over its memory limit";
    default:
      return "was ended";
  }
}

void ShowErrorPage(wkeWebViewObject* view) {
  view->life.showingError = true;
  // Under the host document's address, as wkeLoadHTML's: it is the engine's
  // own load, never announced.
  const std::string base = view->life.hostBase.empty() ? "file:///" : view->life.hostBase;
  view->ownLoad = base;
  view->announced = base;
  view->life.backOff.Loaded();
  webkit_web_view_load_html(view->widget, kErrorPage, base.c_str());
}

// Not from inside WebKit's own report of the end.
gboolean ReloadFromMainLoop(gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  view->life.pendingReload = 0;
  if (view->life.ends.size() >= kCrashLoopEnds) {
    ShowErrorPage(view);
  } else {
    ReloadPage(view);
  }
  return G_SOURCE_REMOVE;
}

gboolean ReloadAfterBackOff(gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  view->life.pendingReload = 0;
  ReloadPage(view);
  return G_SOURCE_REMOVE;
}

}  // namespace

void RememberHostDocument(wkeWebViewObject* view, const std::string& html, const std::string& base) {
  view->life.hostHtml = html;
  view->life.hostBase = base;
  view->life.page = base;
  view->life.showingError = false;
}

void NoteCommitted(wkeWebViewObject* view) {
  if (view->life.showingError || !view->widget) return;
  const char* uri = webkit_web_view_get_uri(view->widget);
  if (uri && *uri) view->life.page = uri;
}

void ReloadPage(wkeWebViewObject* view) {
  if (!view->widget) return;
  PageLife& life = view->life;
  life.showingError = false;
  life.backOff.Loaded();
  view->announced.clear();
  if (life.page.empty() || life.page == life.hostBase) {
    // The host's own document was all there was: it leads on to the rest.
    view->ownLoad = life.hostBase;
    view->announced = life.hostBase;
    webkit_web_view_load_html(view->widget, life.hostHtml.c_str(), life.hostBase.c_str());
    return;
  }
  // A navigation as the page's own: announced, and answered from the package.
  view->ownLoad.clear();
  webkit_web_view_load_uri(view->widget, life.page.c_str());
}

void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  PageLife& life = view->life;
  const gint64 now = g_get_monotonic_time();
  while (!life.ends.empty() && now - life.ends.front() > kCrashLoopWindowUs) life.ends.pop_front();
  life.ends.push_back(now);
  if (!view->widget || life.pendingReload) return;
  if (life.showingError) {
    // Not even the engine's own page stays up: loading at once would spin,
    // loading nothing ever again would leave a blank window for good.
    const guint wait = life.backOff.NextWait();
    Complain(std::string("the web process ") + WhyItEnded(reason) + " on the error page: loading the page again in " +
             std::to_string(wait) + " s, or on Enter");
    life.pendingReload = g_timeout_add_seconds(wait, Shielded<ReloadAfterBackOff>, view);
    return;
  }
  if (life.ends.size() >= kCrashLoopEnds) {
    Complain(std::string("the web process ") + WhyItEnded(reason) + ", " + std::to_string(life.ends.size()) +
             " times within a minute: showing the error page until Enter");
  } else {
    const std::string page = life.page.empty() || life.page == life.hostBase ? "the start page" : life.page;
    Complain(std::string("the web process ") + WhyItEnded(reason) + ": reloading " + page);
  }
  life.pendingReload = g_idle_add(Shielded<ReloadFromMainLoop>, view);
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  const bool enter =
      event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter;
  if (!enter || !view->life.showingError) return FALSE;
  ForgetPageLife(view);  // a back-off still waiting
  ReloadPage(view);
  return TRUE;
}

void ForgetPageLife(wkeWebViewObject* view) {
  if (view->life.pendingReload) {
    g_source_remove(view->life.pendingReload);
    view->life.pendingReload = 0;
  }
}

}  // namespace webkit_engine
