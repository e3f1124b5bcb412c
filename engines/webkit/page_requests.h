// What a web view's page asks of the host, answered on the GTK main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace webkit_engine {

// A web process's question over the channel (wire.h), and its answer.
std::string AnswerQuestion(const std::string& question);

// The web view's signals; `data` is its wkeWebViewObject.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data);
void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data);
void OnWidgetDestroyed(GtkWidget* widget, gpointer data);

}  // namespace webkit_engine
