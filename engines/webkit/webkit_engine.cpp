// The engine's entry points on WebKitGTK (UI process). A web view widget is
// the child window; the web process extension defines the bound functions
// and announces requests, both answered on the GTK main thread over the
// socket of HostChannel (page_requests.cpp). Answered requests are served
// from the package scheme, an answered main document under its own file://
// address.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine_api/webview_api.h"
#include "engines/common/engine_exports.h"
#include "engines/webkit/engine_state.h"
#include "engines/webkit/inspector.h"
#include "engines/webkit/page_requests.h"
#include "engines/webkit/process_life.h"
#include "engines/webkit/script_values.h"
#include "engines/webkit/web_context.h"
#include "platform/utf.h"

namespace webkit_engine {

// Made on first use and not deleted, so no static destructor takes the engine away from a callback
// that comes late in the program's exit.
Engine& State() {
  static auto* engine = new Engine;
  return *engine;
}

void Complain(const std::string& message) { std::fprintf(stderr, "webview: %s\n", message.c_str()); }

void CallbackFailed(const char* what) { Complain(std::string("a GTK callback: ") + what); }

void ReleaseLent() { State().handles.lent().Release(); }

// compare cuts the length to what the text holds, so a text shorter than the prefix is simply
// unequal, and an empty text needs no check of its own.
bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

namespace {

// The C interface must let no exception through to the host: one that got past handles.Call would
// end the program here, because of noexcept. The result type is the body's, so a lambda that
// returns nullptr or 0 on one path and a value on another has to spell out its type.
template <typename Body>
auto EngineCall(const char* name, Body&& body) noexcept -> decltype(body()) {
  return State().handles.Call(name, std::forward<Body>(body));
}

wkeWebViewObject* FindView(wkeWebView view, const char* caller) { return State().handles.FindView(view, caller); }

}  // namespace
}  // namespace webkit_engine

using webkit_engine::Complain;
using webkit_engine::EngineCall;
using webkit_engine::State;

extern "C" {

// A host may create a view without this call: NewWebView sets up the context too, and SetUpContext
// returns at once when there is one.
void WKE_CALL wkeInitializeEx(const void*) {
  EngineCall("wkeInitializeEx", [] { webkit_engine::SetUpContext(); });
}

// The parent is checked before anything is made, so a refused call leaves no widget and no view
// object behind.
wkeWebView WKE_CALL wkeCreateWebWindow(int type, wkeWindowHandle parent, int x, int y, int width,
                                       int height) {
  return EngineCall("wkeCreateWebWindow", [&]() -> wkeWebView {
    if (!State().handles.RequireChildWindow(type)) return nullptr;
    if (!parent || !GTK_IS_CONTAINER(parent)) {
      Complain("wkeCreateWebWindow: the parent window is not a GTK container");
      return nullptr;
    }
    GtkContainer* container = GTK_CONTAINER(parent);
    // A GtkBin has room for one child. Adding a second would only log a warning and leave the new
    // widget without a parent, while the host got a view that is never on screen.
    if (GTK_IS_BIN(container) && gtk_bin_get_child(GTK_BIN(container))) {
      Complain("wkeCreateWebWindow: the parent window already holds a child");
      return nullptr;
    }
    GtkWidget* widget = webkit_engine::NewWebView();

    auto owned = std::make_unique<wkeWebViewObject>();
    // Taken before the move below empties `owned`. The signals get this plain pointer as their
    // data, so the object has to be in the handles' keeping before they are connected, and must
    // live as long as they can fire.
    wkeWebViewObject* view = owned.get();
    // A cast, not a new reference: the container takes over the floating widget and owns it. Other
    // entry points therefore test the view's widget before they touch it.
    view->widget = WEBKIT_WEB_VIEW(widget);
    State().handles.Keep(std::move(owned));
    if (GTK_IS_FIXED(container)) {
      // A fixed container places by position and takes the child's own size.
      gtk_widget_set_size_request(widget, width, height);
      gtk_fixed_put(GTK_FIXED(container), widget, x, y);
    } else {
      // Any other container (the host's window) gives the child its whole
      // area and every later size.
      gtk_container_add(container, widget);
    }
    using webkit_engine::Shielded;
    g_signal_connect(widget, "decide-policy", G_CALLBACK(Shielded<webkit_engine::OnDecidePolicy>), view);
    g_signal_connect(widget, "load-changed", G_CALLBACK(Shielded<webkit_engine::OnLoadChanged>), view);
    g_signal_connect(widget, "web-process-terminated", G_CALLBACK(Shielded<webkit_engine::OnWebProcessTerminated>),
                     view);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(Shielded<webkit_engine::OnKeyPress>), view);
    g_signal_connect(widget, "destroy", G_CALLBACK(Shielded<webkit_engine::OnWidgetDestroyed>), view);
    gtk_widget_show(widget);
    // Keys typed into the host's window reach the page from the start.
    gtk_widget_grab_focus(widget);
    return view;
  });
}

void WKE_CALL wkeLoadHTML(wkeWebView view, const char* html) {
  EngineCall("wkeLoadHTML", [&] {
    wkeWebViewObject* known = webkit_engine::FindView(view, "wkeLoadHTML");
    if (!known || !known->widget) return;
    const std::string base = webkit_engine::CurrentFolderUri();
    // Both marks are set before the load starts, so that its signals find it already known as the
    // engine's own.
    known->ownLoad = base;
    known->announced = base;
    // ReloadPage loads this copy again if the web process ends, so the host's buffer need not
    // outlive the call. It also ends the error page's state, after which Enter belongs to the page
    // again.
    webkit_engine::RememberHostDocument(known, html ? html : "", base);
    webkit_web_view_load_html(known->widget, html ? html : "", base.c_str());
  });
}

void WKE_CALL wkeSetWindowTitleW(wkeWebView view, const wkeWChar* title) {
  EngineCall("wkeSetWindowTitleW", [&] {
    wkeWebViewObject* known = webkit_engine::FindView(view, "wkeSetWindowTitleW");
    if (!known || !known->widget) return;
    // A child has no caption of its own: the title is its top-level window's.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(known->widget));
    // gtk_widget_get_toplevel gives the topmost ancestor even when that is no window, as for a
    // container not yet placed in one; the title is then dropped, not kept for later.
    if (GTK_IS_WINDOW(top))
      gtk_window_set_title(GTK_WINDOW(top), platform::Utf16ToUtf8(title ? title : u"").c_str());
  });
}

void WKE_CALL wkeOnLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void* param) {
  EngineCall("wkeOnLoadUrlBegin", [&] { State().handles.SetUrlBegin(view, callback, param, "wkeOnLoadUrlBegin"); });
}

void WKE_CALL wkeNetSetMIMEType(wkeNetJob job, const char* type) {
  EngineCall("wkeNetSetMIMEType", [&] {
    if (State().handles.RequireCurrentJob(job, "wkeNetSetMIMEType")) job->mime = type ? type : "";
  });
}

void WKE_CALL wkeNetSetData(wkeNetJob job, void* buffer, int length) {
  EngineCall("wkeNetSetData", [&] {
    if (!State().handles.RequireJobBody(job, buffer, length, "wkeNetSetData")) return;
    // Only the pointer is stored: the bytes must stay valid after this returns, until the job's
    // answer has been read from them.
    job->data = buffer;
    job->length = static_cast<std::size_t>(length);
  });
}

void WKE_CALL wkeOnWindowDestroy(wkeWebView view, wkeWindowDestroyCallback callback, void* param) {
  EngineCall("wkeOnWindowDestroy", [&] { State().handles.SetOnDestroy(view, callback, param, "wkeOnWindowDestroy"); });
}

void WKE_CALL wkeShowWindow(wkeWebView view, bool show) {
  EngineCall("wkeShowWindow", [&] {
    wkeWebViewObject* known = webkit_engine::FindView(view, "wkeShowWindow");
    if (!known || !known->widget) return;
    if (show) {
      gtk_widget_show(GTK_WIDGET(known->widget));
    } else {
      // Hiding leaves the widget in its container with its page loaded, so showing it again brings
      // back the same page without a new load.
      gtk_widget_hide(GTK_WIDGET(known->widget));
    }
  });
}

wkeWindowHandle WKE_CALL wkeGetWindowHandle(wkeWebView view) {
  return EngineCall("wkeGetWindowHandle", [&]() -> wkeWindowHandle {
    wkeWebViewObject* known = webkit_engine::FindView(view, "wkeGetWindowHandle");
    // The handle is the web view widget itself, lent without a reference; the host must not unref
    // it.
    return known ? static_cast<wkeWindowHandle>(known->widget) : nullptr;
  });
}

// This engine brings its own inspector: the path of an inspector page is
// not used.
void WKE_CALL wkeShowDevtools(wkeWebView view, const wkeWChar*, wkeShowDevtoolsCallback callback,
                              void* param) {
  EngineCall("wkeShowDevtools", [&] {
    wkeWebViewObject* known = webkit_engine::FindView(view, "wkeShowDevtools");
    // For an unknown view, or one without a widget, nothing is opened and the callback is not
    // called.
    if (known && known->widget) webkit_engine::ShowDevtools(known, callback, param);
  });
}

void WKE_CALL jsBindFunction(const char* name, jsNativeFunction function, unsigned argCount) {
  EngineCall("jsBindFunction", [&] {
    if (!name || !function) {
      Complain("jsBindFunction: a binding needs a name and a function");
      return;
    }
    // Binding a name again replaces its entry in place, so a name has one entry. A call already
    // running goes on with the old function, whose pointer AnswerCall copied. The declared count
    // is only noted: AnswerCall passes on as many arguments as the page gave.
    for (webkit_engine::Binding& binding : State().bindings) {
      if (binding.name == name) {
        binding.function = function;
        binding.declared = argCount;
        return;
      }
    }
    State().bindings.push_back({name, function, argCount});
  });
}

int WKE_CALL jsArgCount(jsExecState es) {
  return EngineCall("jsArgCount", [&] { return State().handles.ArgCount(es, "jsArgCount"); });
}

jsValue WKE_CALL jsArg(jsExecState es, int index) {
  return EngineCall("jsArg", [&]() -> jsValue {
    // The 0 returned is itself a value, undefined, since that tag is 0. A negative index has to
    // stop here, as -1 would become index 0xffffffff. Otherwise the value only points at the
    // argument: index 1 in a call with serial 7 gives 0x0500000700000001, and its text is looked
    // up later by TextOf or WriteResult.
    if (!State().handles.RequireCurrentCall(es, "jsArg") || index < 0) return 0;
    // An index at or beyond the count gives a value whose text is "undefined".
    return webkit_engine::MakeValue(webkit_engine::Tag::Argument, static_cast<std::uint32_t>(index),
                                    es->serial);
  });
}

const char* WKE_CALL jsToString(jsExecState es, jsValue value) {
  return EngineCall("jsToString", [&]() -> const char* {
    // Null marks an argument that was too large to bring along, so the host can tell it from one
    // that reads "undefined". The test comes first because TextOf would give such an argument's
    // empty placeholder as if it were its text.
    if (webkit_engine::IsTextless(es, value)) return nullptr;
    // The converted text is a temporary, so it is handed to the lent store to outlast this return.
    // AnswerCall releases that store when the bound function is done: the host must copy what it
    // wants to keep.
    return State().handles.lent().LendNarrow(platform::Utf16ToUtf8(webkit_engine::TextOf(es, value)));
  });
}

const wkeWChar* WKE_CALL jsToStringW(jsExecState es, jsValue value) {
  return EngineCall("jsToStringW", [&]() -> const wkeWChar* {
    if (webkit_engine::IsTextless(es, value)) return nullptr;
    // Lent on the same terms as jsToString's text, but as UTF-16.
    return State().handles.lent().LendWide(webkit_engine::TextOf(es, value));
  });
}

jsValue WKE_CALL jsStringW(jsExecState es, const wkeWChar* text) {
  return EngineCall("jsStringW", [&]() -> jsValue {
    if (!State().handles.RequireCurrentCall(es, "jsStringW")) return 0;
    // The text is copied into the call's state, so the host may free its own at once. A null
    // pointer gives an empty string, not a script null. The value holds the index, 0 for the
    // call's first string, so it stays right when the vector grows and moves.
    es->strings.emplace_back(text ? text : u"");
    return webkit_engine::MakeValue(webkit_engine::Tag::String,
                                    static_cast<std::uint32_t>(es->strings.size() - 1), es->serial);
  });
}

jsValue WKE_CALL jsBoolean(bool value) {
  return EngineCall("jsBoolean", [&]() -> jsValue {
    // No serial goes in, so unlike a string this value may be kept and returned from a later call.
    return webkit_engine::MakeValue(webkit_engine::Tag::Boolean, value ? 1 : 0);
  });
}

jsValue WKE_CALL jsInt(int value) {
  return EngineCall("jsInt", [&]() -> jsValue {
    // Made unsigned first, so that a negative number's sign bits cannot spread into the serial and
    // the tag: jsInt(-1) is 0x03000000ffffffff.
    return webkit_engine::MakeValue(webkit_engine::Tag::Number, static_cast<std::uint32_t>(value));
  });
}

// The tag alone makes the value, 0x0100000000000000, which keeps null apart from a plain 0,
// undefined.
jsValue WKE_CALL jsNull() {
  return EngineCall("jsNull",
                    []() -> jsValue { return webkit_engine::MakeValue(webkit_engine::Tag::Null, 0); });
}

}  // extern "C"
