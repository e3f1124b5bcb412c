// The engine's entry points on WebKitGTK (UI process). A web view widget is
// the child window; the web process extension defines the bound functions
// and announces requests, both answered here on the GTK main thread over
// the socket of HostChannel. Answered requests are served from the package
// scheme, an answered main document under its own file:// address.
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine_api/webview_api.h"
#include "engines/common/engine_call.h"
#include "engines/common/engine_exports.h"
#include "engines/webkit/engine_state.h"
#include "engines/webkit/inspector.h"
#include "engines/webkit/package_scheme.h"
#include "engines/webkit/process_life.h"
#include "engines/webkit/script_values.h"
#include "engines/webkit/wire.h"
#include "platform/user_folders_linux.h"
#include "platform/utf.h"

namespace webkit_engine {

Engine& State() {
  static auto* engine = new Engine;
  return *engine;
}

void Complain(const std::string& message) { std::fprintf(stderr, "webview: %s\n", message.c_str()); }

void ReleaseLent() { State().lent.Release(); }

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

wkeWebViewObject* FindPage(std::uint64_t pageId) {
  for (const auto& known : State().views) {
    if (known->widget && webkit_web_view_get_page_id(known->widget) == pageId) return known.get();
  }
  return nullptr;
}

namespace {

// Every entry point: lent texts end here, and nothing unwinds into the host.
template <typename Body>
auto EngineCall(const char* name, Body&& body) noexcept -> decltype(body()) {
  return engine_common::GuardedCall(name, ReleaseLent, Complain, std::forward<Body>(body));
}

wkeWebViewObject* FindView(wkeWebView view, const char* caller) {
  for (const auto& known : State().views) {
    if (known.get() == view) return known.get();
  }
  Complain(std::string(caller) + ": not a view of this engine");
  return nullptr;
}

// The folder this library lies in: the program folder once installed.
std::string LibraryFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&wkeInitializeEx), &info) || !info.dli_fname) return ".";
  char resolved[PATH_MAX];
  const std::string path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Asks the host about one request; true with `answer` when it answered.
bool Announce(wkeWebViewObject* view, const std::string& url, Answer& answer) {
  if (!view->urlBegin) return false;
  Engine& engine = State();
  wkeNetJobObject job;
  wkeNetJobObject* outer = engine.currentJob;
  engine.currentJob = &job;
  ReleaseLent();
  const std::string lentUrl = url;
  const bool handled = view->urlBegin(view, view->urlBeginParam, lentUrl.c_str(), &job);
  engine.currentJob = outer;
  ReleaseLent();
  if (!handled) return false;
  answer = Answer{job.mime, job.data, job.length};
  return true;
}

std::string PackageKey(const std::string& fileUrl) { return fileUrl.substr(std::strlen("file:")); }

// ---- questions from the web processes ----

std::string AnswerBindings(FrameReader& reader) {
  const wkeWebViewObject* view = FindPage(reader.U64());
  FrameWriter answer;
  if (!view || !reader.atEnd()) {
    answer.U32(0);
    return answer.bytes();
  }
  answer.U32(static_cast<std::uint32_t>(State().bindings.size()));
  for (const Binding& binding : State().bindings) answer.Text(binding.name).U32(binding.declared);
  return answer.bytes();
}

std::string AnswerRequest(FrameReader& reader) {
  wkeWebViewObject* view = FindPage(reader.U64());
  const std::string url = reader.Text();
  FrameWriter answer;
  Verdict verdict = Verdict::GoOn;
  if (view && reader.atEnd()) {
    if (!view->announced.empty() && url == view->announced) {
      view->announced.clear();
    } else {
      Answer answered;
      if (Announce(view, url, answered)) {
        if (StartsWith(url, "file:")) {
          State().answers[PackageKey(url)] = answered;
          verdict = Verdict::FromPackage;
        } else {
          verdict = Verdict::Blocked;
        }
      }
    }
  }
  answer.U8(static_cast<std::uint8_t>(verdict));
  return answer.bytes();
}

std::string AnswerQuestion(const std::string& question) {
  try {
    FrameReader reader(question);
    switch (static_cast<MessageKind>(reader.U8())) {
      case MessageKind::Bindings:
        return AnswerBindings(reader);
      case MessageKind::Call:
        return AnswerCall(reader);
      case MessageKind::OversizedCall:
        return AnswerCall(reader, true);
      case MessageKind::Request:
        return AnswerRequest(reader);
      case MessageKind::Hello:
        break;
    }
  } catch (const std::exception& e) {
    Complain(std::string("answering the web process: ") + e.what());
  }
  return std::string(1, '\0');  // undefined, no bindings, go on: each question's empty answer
}

// ---- the web view's signals ----

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* view = static_cast<wkeWebViewObject*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  if (!view->ownLoad.empty() && url == view->ownLoad) {
    view->ownLoad.clear();
    return FALSE;
  }
  Answer answer;
  const bool answered = Announce(view, url, answer);
  view->announced = url;
  if (!answered) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (!StartsWith(url, "file:")) return TRUE;  // answered, but it has no address to be shown under
  // Shown under its own file:// address, so location.href and every relative
  // address stay what the page expects.
  view->ownLoad = url;
  ShowAnsweredDocument(view, url, answer);
  return TRUE;
}

// A page's load leaves much of what the start and the load allocated free
// in the heap (1.7 of 6.7 MB after the first page): given back to the
// system once the load is over, from the main loop.
gboolean ReturnFreedMemory(gpointer) {
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  if (event == WEBKIT_LOAD_FINISHED) g_idle_add(ReturnFreedMemory, nullptr);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  view->announced.clear();
  NoteCommitted(view);
}

void OnWidgetDestroyed(GtkWidget* widget, gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  g_signal_handlers_disconnect_by_data(widget, data);  // once only
  view->widget = nullptr;
  ForgetPageLife(view);
  ForgetDevtools(view);
  if (view->onDestroy) {
    ReleaseLent();
    view->onDestroy(view, view->onDestroyParam);
  }
}

// The engine's storage and cache belong to the program, not to the user's
// browser: beside the library in a folder that can be written (a program
// folder of the user's own), else below the user's XDG data and cache homes
// (a copy installed by the package, whoever runs it, or a read-only folder).
struct WebsiteDataFolders {
  std::string data;
  std::string cache;
};
WebsiteDataFolders ChooseWebsiteDataFolders(const std::string& libraryFolder) {
  if (!platform::InstalledByPackage(libraryFolder) && access(libraryFolder.c_str(), W_OK) == 0) {
    return {libraryFolder + "/webview-data/data", libraryFolder + "/webview-data/cache"};
  }
  return {platform::XdgBaseFolder("XDG_DATA_HOME", "/.local/share") + "/vorlix/webview",
          platform::XdgBaseFolder("XDG_CACHE_HOME", "/.cache") + "/vorlix/webview"};
}

void SetUpContext() {
  Engine& engine = State();
  if (engine.context) return;
  const std::string folder = LibraryFolder();
  const WebsiteDataFolders data = ChooseWebsiteDataFolders(folder);
  WebKitWebsiteDataManager* manager = WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.data.c_str(),
                   "base-cache-directory", data.cache.c_str(), nullptr));
  engine.context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  const std::string extensionFolder = folder + "/webview-extension";
  if (!g_file_test((extensionFolder + "/webview-extension.so").c_str(), G_FILE_TEST_EXISTS)) {
    Complain("no " + extensionFolder + "/webview-extension.so: pages get no bound functions and no package");
  }
  webkit_web_context_set_web_extensions_directory(engine.context, extensionFolder.c_str());
  std::string error;
  if (!engine.channel.Open(AnswerQuestion, error)) {
    Complain("no channel for the web processes: " + error);
  } else {
    webkit_web_context_set_web_extensions_initialization_user_data(
        engine.context,
        g_variant_new("(ss)", engine.channel.address().c_str(), engine.channel.token().c_str()));
  }
  webkit_web_context_register_uri_scheme(engine.context, kPackageScheme, OnPackageRequest, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(engine.context);
  // Local, so that its documents may use file:// addresses the host leaves
  // to the disk; CORS-enabled for fetch and XHR from file:// pages.
  webkit_security_manager_register_uri_scheme_as_local(security, kPackageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPackageScheme);
}

// The start page's base: the program folder (the current one), so that
// relative addresses resolve there.
std::string CurrentFolderUri() {
  gchar* cwd = g_get_current_dir();
  gchar* folderUri = g_filename_to_uri(cwd, nullptr, nullptr);
  const std::string base = std::string(folderUri ? folderUri : "file:///") + (folderUri ? "/" : "");
  g_free(folderUri);
  g_free(cwd);
  return base;
}

// A web view of the engine's context with its settings; a floating widget.
GtkWidget* NewWebView() {
  SetUpContext();
  WebKitSettings* settings = webkit_settings_new();
  // Drawn by the CPU: the page is text and boxes, and a GL compositor
  // (software GL where there is no GPU) costs its web process about half
  // its memory and the start some time, for no visible difference.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  webkit_settings_set_default_charset(settings, "UTF-8");
  GtkWidget* widget = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", State().context, "settings", settings, nullptr));
  g_object_unref(settings);
  return widget;
}

bool RequireCurrentCall(jsExecState es, const char* caller) {
  if (es && es == State().currentCall) return true;
  Complain(std::string(caller) + ": not the execution state of the running call");
  return false;
}

bool RequireCurrentJob(wkeNetJob job, const char* caller) {
  if (job && job == State().currentJob) return true;
  Complain(std::string(caller) + ": not the job of the request being announced");
  return false;
}

}  // namespace
}  // namespace webkit_engine

using webkit_engine::Complain;
using webkit_engine::EngineCall;
using webkit_engine::State;

extern "C" {

void WKE_CALL wkeInitializeEx(const void*) {
  EngineCall("wkeInitializeEx", [] { webkit_engine::SetUpContext(); });
}

wkeWebView WKE_CALL wkeCreateWebWindow(int type, wkeWindowHandle parent, int x, int y, int width,
                                       int height) {
  return EngineCall("wkeCreateWebWindow", [&]() -> wkeWebView {
    if (type != WKE_WINDOW_TYPE_CONTROL) {
      Complain("wkeCreateWebWindow: only child windows (type 2) are made, not type " + std::to_string(type));
      return nullptr;
    }
    if (!parent || !GTK_IS_CONTAINER(parent)) {
      Complain("wkeCreateWebWindow: the parent window is not a GTK container");
      return nullptr;
    }
    GtkContainer* container = GTK_CONTAINER(parent);
    if (GTK_IS_BIN(container) && gtk_bin_get_child(GTK_BIN(container))) {
      Complain("wkeCreateWebWindow: the parent window already holds a child");
      return nullptr;
    }
    GtkWidget* widget = webkit_engine::NewWebView();

    auto owned = std::make_unique<wkeWebViewObject>();
    wkeWebViewObject* view = owned.get();
    view->widget = WEBKIT_WEB_VIEW(widget);
    State().views.push_back(std::move(owned));
    if (GTK_IS_FIXED(container)) {
      // A fixed container places by position and takes the child's own size.
      gtk_widget_set_size_request(widget, width, height);
      gtk_fixed_put(GTK_FIXED(container), widget, x, y);
    } else {
      // Any other container (the host's window) gives the child its whole
      // area and every later size.
      gtk_container_add(container, widget);
    }
    g_signal_connect(widget, "decide-policy", G_CALLBACK(webkit_engine::OnDecidePolicy), view);
    g_signal_connect(widget, "load-changed", G_CALLBACK(webkit_engine::OnLoadChanged), view);
    g_signal_connect(widget, "web-process-terminated", G_CALLBACK(webkit_engine::OnWebProcessTerminated), view);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(webkit_engine::OnKeyPress), view);
    g_signal_connect(widget, "destroy", G_CALLBACK(webkit_engine::OnWidgetDestroyed), view);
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
    known->ownLoad = base;
    known->announced = base;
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
    if (GTK_IS_WINDOW(top))
      gtk_window_set_title(GTK_WINDOW(top), platform::Utf16ToUtf8(title ? title : u"").c_str());
  });
}

void WKE_CALL wkeOnLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void* param) {
  EngineCall("wkeOnLoadUrlBegin", [&] {
    if (wkeWebViewObject* known = webkit_engine::FindView(view, "wkeOnLoadUrlBegin")) {
      known->urlBegin = callback;
      known->urlBeginParam = param;
    }
  });
}

void WKE_CALL wkeNetSetMIMEType(wkeNetJob job, const char* type) {
  EngineCall("wkeNetSetMIMEType", [&] {
    if (webkit_engine::RequireCurrentJob(job, "wkeNetSetMIMEType")) job->mime = type ? type : "";
  });
}

void WKE_CALL wkeNetSetData(wkeNetJob job, void* buffer, int length) {
  EngineCall("wkeNetSetData", [&] {
    if (!webkit_engine::RequireCurrentJob(job, "wkeNetSetData")) return;
    if (length < 0 || (!buffer && length > 0)) {
      Complain("wkeNetSetData: no body of " + std::to_string(length) + " bytes at that address; ignored");
      return;
    }
    job->data = buffer;
    job->length = static_cast<std::size_t>(length);
  });
}

void WKE_CALL wkeOnWindowDestroy(wkeWebView view, wkeWindowDestroyCallback callback, void* param) {
  EngineCall("wkeOnWindowDestroy", [&] {
    if (wkeWebViewObject* known = webkit_engine::FindView(view, "wkeOnWindowDestroy")) {
      known->onDestroy = callback;
      known->onDestroyParam = param;
    }
  });
}

void WKE_CALL wkeShowWindow(wkeWebView view, bool show) {
  EngineCall("wkeShowWindow", [&] {
    wkeWebViewObject* known = webkit_engine::FindView(view, "wkeShowWindow");
    if (!known || !known->widget) return;
    if (show) {
      gtk_widget_show(GTK_WIDGET(known->widget));
    } else {
      gtk_widget_hide(GTK_WIDGET(known->widget));
    }
  });
}

wkeWindowHandle WKE_CALL wkeGetWindowHandle(wkeWebView view) {
  return EngineCall("wkeGetWindowHandle", [&]() -> wkeWindowHandle {
    wkeWebViewObject* known = webkit_engine::FindView(view, "wkeGetWindowHandle");
    return known ? static_cast<wkeWindowHandle>(known->widget) : nullptr;
  });
}

// This engine brings its own inspector: the path of an inspector page is
// not used.
void WKE_CALL wkeShowDevtools(wkeWebView view, const wkeWChar*, wkeShowDevtoolsCallback callback,
                              void* param) {
  EngineCall("wkeShowDevtools", [&] {
    wkeWebViewObject* known = webkit_engine::FindView(view, "wkeShowDevtools");
    if (known && known->widget) webkit_engine::ShowDevtools(known, callback, param);
  });
}

void WKE_CALL jsBindFunction(const char* name, jsNativeFunction function, unsigned argCount) {
  EngineCall("jsBindFunction", [&] {
    if (!name || !function) {
      Complain("jsBindFunction: a binding needs a name and a function");
      return;
    }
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
  return EngineCall("jsArgCount", [&]() -> int {
    if (!webkit_engine::RequireCurrentCall(es, "jsArgCount")) return 0;
    return static_cast<int>(es->args.size());
  });
}

jsValue WKE_CALL jsArg(jsExecState es, int index) {
  return EngineCall("jsArg", [&]() -> jsValue {
    if (!webkit_engine::RequireCurrentCall(es, "jsArg") || index < 0) return 0;
    // An index at or beyond the count gives a value whose text is "undefined".
    return webkit_engine::MakeValue(webkit_engine::Tag::Argument, static_cast<std::uint32_t>(index),
                                    es->serial);
  });
}

const char* WKE_CALL jsToString(jsExecState es, jsValue value) {
  return EngineCall("jsToString", [&]() -> const char* {
    if (webkit_engine::IsTextless(es, value)) return nullptr;
    return State().lent.LendNarrow(platform::Utf16ToUtf8(webkit_engine::TextOf(es, value)));
  });
}

const wkeWChar* WKE_CALL jsToStringW(jsExecState es, jsValue value) {
  return EngineCall("jsToStringW", [&]() -> const wkeWChar* {
    if (webkit_engine::IsTextless(es, value)) return nullptr;
    return State().lent.LendWide(webkit_engine::TextOf(es, value));
  });
}

jsValue WKE_CALL jsStringW(jsExecState es, const wkeWChar* text) {
  return EngineCall("jsStringW", [&]() -> jsValue {
    if (!webkit_engine::RequireCurrentCall(es, "jsStringW")) return 0;
    es->strings.emplace_back(text ? text : u"");
    return webkit_engine::MakeValue(webkit_engine::Tag::String,
                                    static_cast<std::uint32_t>(es->strings.size() - 1), es->serial);
  });
}

jsValue WKE_CALL jsBoolean(bool value) {
  return EngineCall("jsBoolean", [&]() -> jsValue {
    return webkit_engine::MakeValue(webkit_engine::Tag::Boolean, value ? 1 : 0);
  });
}

jsValue WKE_CALL jsInt(int value) {
  return EngineCall("jsInt", [&]() -> jsValue {
    return webkit_engine::MakeValue(webkit_engine::Tag::Number, static_cast<std::uint32_t>(value));
  });
}

jsValue WKE_CALL jsNull() {
  return EngineCall("jsNull",
                    []() -> jsValue { return webkit_engine::MakeValue(webkit_engine::Tag::Null, 0); });
}

}  // extern "C"
