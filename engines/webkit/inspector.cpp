#include "engines/webkit/inspector.h"

namespace webkit_engine {
namespace {

// The callback of the last wkeShowDevtools, called once the inspector's own
// view is on screen: from its "map" (before any of it is drawn) or else from
// a check every 50 ms.
void DevtoolsShown(wkeWebViewObject* view) {
  if (view->devtoolsWatch) {
    g_source_remove(view->devtoolsWatch);
    view->devtoolsWatch = 0;
  }
  if (!view->devtoolsPending) return;
  view->devtoolsPending = false;
  if (view->devtoolsCallback) {
    ReleaseLent();
    view->devtoolsCallback(view, view->devtoolsParam);
  }
}

void OnInspectorMapped(GtkWidget*, gpointer data) { DevtoolsShown(static_cast<wkeWebViewObject*>(data)); }

// WebKit docks the inspector into the web view ("attach") or, once the user
// has detached it, gives it a window ("open-window"); either way its view
// exists when the signal comes.
gboolean OnInspectorPlaced(WebKitWebInspector* inspector, gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  WebKitWebViewBase* inspectorView = webkit_web_inspector_get_web_view(inspector);
  if (inspectorView && !g_object_get_data(G_OBJECT(inspectorView), "vorlix-webview-mapped")) {
    g_object_set_data(G_OBJECT(inspectorView), "vorlix-webview-mapped", view);
    g_signal_connect(inspectorView, "map", G_CALLBACK(Shielded<OnInspectorMapped>), view);
  }
  return FALSE;  // WebKit places it itself
}

gboolean ShowInspector(gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  if (view->widget) webkit_web_inspector_show(webkit_web_view_get_inspector(view->widget));
  return G_SOURCE_REMOVE;
}

// For an inspector already open, or attached rather than in a window.
gboolean PollDevtoolsShown(gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  if (!view->widget) {
    view->devtoolsWatch = 0;
    return G_SOURCE_REMOVE;
  }
  WebKitWebViewBase* inspectorView =
      webkit_web_inspector_get_web_view(webkit_web_view_get_inspector(view->widget));
  if (inspectorView && gtk_widget_get_mapped(GTK_WIDGET(inspectorView))) {
    view->devtoolsWatch = 0;  // this source ends with its return
    DevtoolsShown(view);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void ShowDevtools(wkeWebViewObject* view, wkeShowDevtoolsCallback callback, void* param) {
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view->widget), TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view->widget);
  if (!view->inspectorHooked) {
    view->inspectorHooked = true;
    g_signal_connect(inspector, "attach", G_CALLBACK(Shielded<OnInspectorPlaced>), view);
    g_signal_connect(inspector, "open-window", G_CALLBACK(Shielded<OnInspectorPlaced>), view);
  }
  view->devtoolsPending = true;
  view->devtoolsCallback = callback;
  view->devtoolsParam = param;
  if (!view->devtoolsWatch) view->devtoolsWatch = g_timeout_add(50, Shielded<PollDevtoolsShown>, view);
  // Shown from the main loop, after the script call that asked has
  // returned, rather than while the page's process waits for it.
  g_idle_add(Shielded<ShowInspector>, view);
}

void ForgetDevtools(wkeWebViewObject* view) {
  view->devtoolsPending = false;
  if (view->devtoolsWatch) {
    g_source_remove(view->devtoolsWatch);
    view->devtoolsWatch = 0;
  }
}

}  // namespace webkit_engine
