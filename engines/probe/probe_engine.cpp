// The probe engine's entry points: a web view engine for tests that, instead
// of running a page's scripts, follows the start page's redirect and then a
// scenario's steps from the main loop, logging what the host did.
#include <json/value.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine_api/webview_api.h"
#include "engines/common/handle_registry.h"
#include "engines/probe/probe_log.h"
#include "engines/probe/probe_window.h"
#include "engines/probe/scenario.h"
#include "engines/probe/script_values.h"
#include "engines/probe/sha256.h"
#include "engines/probe/url.h"
#include "platform/utf.h"

// The variant without this entry point defines it under another name, one
// the host never looks up.
#if defined(PROBE_LACKS_CREATE_WEB_WINDOW)
#define wkeCreateWebWindow probeAbsentCreateWebWindow
#endif
// After the renaming above, which it must see.
#include "engines/common/engine_exports.h"

struct wkeWebViewObject : engine_common::ViewCallbacks {
  void* window = nullptr;  // null once destroyed
  bool destroyed = false;
  bool announced = false;  // the creation size is in the log
  int loggedWidth = 0;
  int loggedHeight = 0;
  std::optional<std::pair<int, int>> allocated;
  std::string html;
  bool runStarted = false;
  std::string pageUrl;
  probe::Scenario scenario;
  std::size_t nextStep = 0;
};

struct wkeNetJobObject {
  std::optional<std::string> mime;
  std::string data;
};

struct jsExecStateObject {
  std::vector<jsValue> args;
};

namespace probe {
namespace {

struct Binding {
  jsNativeFunction function = nullptr;
  unsigned declared = 0;
};

// Host mistakes go to standard error, never into the log, so the log only
// holds what the host did through the interface.
void Complain(const std::string& message) { std::fprintf(stderr, "webview probe: %s\n", message.c_str()); }

struct Engine {
  std::map<std::string, Binding> bindings;
  ValueStore values;
  engine_common::HandleRegistry<wkeWebViewObject, wkeNetJobObject, jsExecStateObject, Complain> handles;
};

Engine& State() {
  static Engine engine;
  return engine;
}

template <typename Body>
auto EngineCall(const char* name, Body&& body) noexcept -> decltype(body()) {
  return State().handles.Call(name, std::forward<Body>(body));
}

wkeWebViewObject* FindView(wkeWebView view, const char* caller) { return State().handles.FindView(view, caller); }

void LogWindowSize(wkeWebViewObject* view, int width, int height) {
  view->loggedWidth = width;
  view->loggedHeight = height;
  LogEvent("window", {{"width", width}, {"height", height}});
}

void OnResized(wkeWebViewObject* view, int width, int height) {
  view->allocated = std::make_pair(width, height);
  if (view->announced && (width != view->loggedWidth || height != view->loggedHeight)) {
    LogWindowSize(view, width, height);
  }
}

void OnWindowDestroyed(wkeWebViewObject* view) {
  if (view->destroyed) return;
  view->destroyed = true;
  view->window = nullptr;
  LogEvent("destroyed");
  if (view->onDestroy) {
    State().handles.lent().Release();
    view->onDestroy(view, view->onDestroyParam);
  }
}

Json::Value ResultJson(const ScriptValue& value) {
  Json::Value result(Json::objectValue);
  switch (value.kind) {
    case ValueKind::Undefined:
      result["type"] = "undefined";
      result["value"] = Json::Value();
      break;
    case ValueKind::Null:
      result["type"] = "null";
      result["value"] = Json::Value();
      break;
    case ValueKind::Boolean:
      result["type"] = "boolean";
      result["value"] = value.boolean;
      break;
    case ValueKind::Number:
      result["type"] = "number";
      // Whole numbers as JSON integers: 5 rather than 5.0.
      if (std::trunc(value.number) == value.number && std::fabs(value.number) <= 9007199254740992.0) {
        result["value"] = static_cast<Json::Int64>(value.number);
      } else {
        result["value"] = value.number;
      }
      break;
    case ValueKind::String:
      result["type"] = "string";
      result["value"] = platform::Utf16ToUtf8(value.text);
      break;
  }
  return result;
}

void Request(wkeWebViewObject* view, const std::string& url) {
  Engine& engine = State();
  engine.handles.lent().Release();
  wkeNetJobObject job;
  bool handled = false;
  if (view->urlBegin) {
    std::string lentUrl = url;  // the host's copy, overwritten once the callback returns
    {
      const auto serving = engine.handles.ServingJob(&job);
      handled = view->urlBegin(view, view->urlBeginParam, lentUrl.c_str(), &job);
    }
    std::fill(lentUrl.begin(), lentUrl.end(), '#');
  }
  LogMembers members = {{"url", url}, {"handled", handled}};
  if (handled) {
    members.emplace_back("mime", job.mime ? Json::Value(*job.mime) : Json::Value());
    members.emplace_back("length", static_cast<Json::UInt64>(job.data.size()));
    members.emplace_back("sha256", Sha256Hex(job.data));
  }
  LogEvent("request", members);
}

void Call(const CallStep& step) {
  Engine& engine = State();
  const auto found = engine.bindings.find(step.name);
  if (found == engine.bindings.end()) {
    LogEvent("call", {{"name", step.name}, {"error", "not bound"}});
    return;
  }
  const Binding binding = found->second;
  engine.handles.lent().Release();
  engine.values.Clear();
  jsExecStateObject state;
  for (const ScriptValue& arg : step.args) state.args.push_back(engine.values.Add(arg));
  jsValue result;
  {
    const auto serving = engine.handles.ServingCall(&state);
    result = binding.function(&state);
  }
  engine.handles.lent().Release();
  const ScriptValue* value = engine.values.Find(result);
  if (!value) {
    LogEvent("call", {{"name", step.name}, {"error", "invalid result"}});
    return;
  }
  LogEvent("call", {{"name", step.name}, {"result", ResultJson(*value)}});
}

void FinishSteps(wkeWebViewObject* view) {
  LogEvent("done");
  if (view->scenario.keepOpen) return;
  PostTask([view] {
    if (!view->destroyed) DestroyChildWindow(view->window);
  });
}

void RunStep(wkeWebViewObject* view) {
  if (view->destroyed) return;
  const Step& step = view->scenario.steps[view->nextStep++];
  if (const auto* request = std::get_if<RequestStep>(&step)) {
    Request(view, ResolveUrl(view->pageUrl, request->url));
  } else if (const auto* call = std::get_if<CallStep>(&step)) {
    Call(*call);
  } else {
    // The signal first, and time for GLib's signal thread to note it, then
    // the close in the same task: the host's main loop meets both in one
    // pass, the window's event first, as at a log-out.
    if (const int signal = std::get<CloseMainStep>(step).signal) {
      std::raise(signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    CloseMainWindow(view->window);
  }
  // A step may end the window (a handler closing it); the rest is dropped.
  if (view->destroyed) return;
  if (view->nextStep == view->scenario.steps.size()) {
    FinishSteps(view);
  } else {
    PostTask([view] { RunStep(view); });
  }
}

void StartRun(wkeWebViewObject* view) {
  if (view->destroyed) return;
  // The current directory is read now: the host sets it before loading.
  const std::string base = FolderUrl(CurrentDirectory());
  const std::optional<std::string> target = FindRedirectTarget(view->html);
  view->pageUrl = target ? ResolveUrl(base, *target) : base;
  if (target) Request(view, view->pageUrl);
  if (view->destroyed) return;

  const std::string path = EnvironmentVariable("WEBVIEW_PROBE_SCENARIO");
  if (!path.empty()) {
    std::string error;
    if (!LoadScenario(path, view->scenario, error)) LogEvent("scenario_error", {{"message", error}});
    // The file's parse tree is gone by now; the allocator would keep its
    // pages and later reuse them, hiding any growth of the host's memory
    // over the steps from a measure of the resident size.
    ReleaseFreedMemory();
  }
  if (view->scenario.steps.empty()) {
    FinishSteps(view);
  } else {
    PostTask([view] { RunStep(view); });
  }
}

jsValue AddValue(ScriptValue value) { return State().values.Add(std::move(value)); }

const ScriptValue* FindValue(jsValue value, const char* caller) {
  const ScriptValue* found = State().values.Find(value);
  if (!found) Complain(std::string(caller) + ": not a script value of the current call");
  return found;
}

std::u16string TextOf(jsValue value, const char* caller) {
  const ScriptValue* found = FindValue(value, caller);
  return found ? ValueText(*found) : std::u16string(u"undefined");
}

}  // namespace
}  // namespace probe

using probe::Complain;
using probe::EngineCall;
using probe::LogEvent;
using probe::State;

extern "C" {

void WKE_CALL wkeInitializeEx(const void*) {
  EngineCall("wkeInitializeEx", [] {});
}

wkeWebView WKE_CALL wkeCreateWebWindow(int type, wkeWindowHandle parent, int x, int y, int width,
                                       int height) {
  return EngineCall("wkeCreateWebWindow", [&]() -> wkeWebView {
    if (!State().handles.RequireChildWindow(type)) return nullptr;
    auto owned = std::make_unique<wkeWebViewObject>();
    wkeWebViewObject* view = owned.get();
    probe::ChildWindowEvents events;
    events.resized = [view](int w, int h) { probe::OnResized(view, w, h); };
    events.typed = [](unsigned code) { LogEvent("char", {{"code", code}}); };
    events.destroyed = [view] { probe::OnWindowDestroyed(view); };
    std::string error;
    view->window = probe::CreateChildWindow(parent, x, y, width, height, std::move(events), error);
    if (!view->window) {
      Complain("wkeCreateWebWindow: " + error);
      return nullptr;
    }
    State().handles.Keep(std::move(owned));
    probe::LogWindowSize(view, width, height);
    view->announced = true;
    if (view->allocated) probe::OnResized(view, view->allocated->first, view->allocated->second);
    return view;
  });
}

void WKE_CALL wkeLoadHTML(wkeWebView view, const char* html) {
  EngineCall("wkeLoadHTML", [&] {
    wkeWebViewObject* known = probe::FindView(view, "wkeLoadHTML");
    if (!known) return;
    if (!html) Complain("wkeLoadHTML: no HTML text, loading an empty page");
    known->html = html ? html : "";
    LogEvent("html", {{"html", known->html}});
    // One run per web window, from the main loop: the host registers its
    // callbacks after this returns.
    if (known->runStarted || known->destroyed) return;
    known->runStarted = true;
    probe::PostTask([known] { probe::StartRun(known); });
  });
}

void WKE_CALL wkeSetWindowTitleW(wkeWebView view, const wkeWChar* title) {
  EngineCall("wkeSetWindowTitleW", [&] {
    if (!probe::FindView(view, "wkeSetWindowTitleW")) return;
    if (!title) Complain("wkeSetWindowTitleW: no title text");
    LogEvent("title", {{"title", platform::Utf16ToUtf8(title ? title : u"")}});
  });
}

void WKE_CALL wkeOnLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void* param) {
  EngineCall("wkeOnLoadUrlBegin", [&] { State().handles.SetUrlBegin(view, callback, param, "wkeOnLoadUrlBegin"); });
}

void WKE_CALL wkeNetSetMIMEType(wkeNetJob job, const char* type) {
  EngineCall("wkeNetSetMIMEType", [&] {
    if (!State().handles.RequireCurrentJob(job, "wkeNetSetMIMEType")) return;
    if (!type) Complain("wkeNetSetMIMEType: no MIME type text");
    job->mime = type ? type : "";
  });
}

void WKE_CALL wkeNetSetData(wkeNetJob job, void* buffer, int length) {
  EngineCall("wkeNetSetData", [&] {
    if (!State().handles.RequireJobBody(job, buffer, length, "wkeNetSetData")) return;
    job->data.assign(static_cast<const char*>(buffer), static_cast<std::size_t>(length));
  });
}

void WKE_CALL wkeOnWindowDestroy(wkeWebView view, wkeWindowDestroyCallback callback, void* param) {
  EngineCall("wkeOnWindowDestroy", [&] { State().handles.SetOnDestroy(view, callback, param, "wkeOnWindowDestroy"); });
}

void WKE_CALL wkeShowWindow(wkeWebView view, bool show) {
  EngineCall("wkeShowWindow", [&] {
    wkeWebViewObject* known = probe::FindView(view, "wkeShowWindow");
    if (known && known->window) probe::ShowChildWindow(known->window, show);
  });
}

wkeWindowHandle WKE_CALL wkeGetWindowHandle(wkeWebView view) {
  return EngineCall("wkeGetWindowHandle", [&]() -> wkeWindowHandle {
    wkeWebViewObject* known = probe::FindView(view, "wkeGetWindowHandle");
    return known ? known->window : nullptr;
  });
}

void WKE_CALL wkeShowDevtools(wkeWebView view, const wkeWChar* path, wkeShowDevtoolsCallback callback,
                              void* param) {
  EngineCall("wkeShowDevtools", [&] {
    wkeWebViewObject* known = probe::FindView(view, "wkeShowDevtools");
    if (!known) return;
    if (!path) Complain("wkeShowDevtools: no path text");
    LogEvent("devtools", {{"path", platform::Utf16ToUtf8(path ? path : u"")}});
    // Shown later, as an engine opens its tools after the call returns.
    probe::PostTask([known, callback, param] {
      if (known->destroyed) return;
      LogEvent("devtools_shown");
      if (callback) {
        State().handles.lent().Release();
        callback(known, param);
      }
    });
  });
}

void WKE_CALL jsBindFunction(const char* name, jsNativeFunction function, unsigned argCount) {
  EngineCall("jsBindFunction", [&] {
    if (!name || !function) {
      Complain("jsBindFunction: a binding needs a name and a function");
      return;
    }
    State().bindings[name] = probe::Binding{function, argCount};
    LogEvent("bind", {{"name", name}, {"declared", argCount}});
  });
}

int WKE_CALL jsArgCount(jsExecState es) {
  return EngineCall("jsArgCount", [&] { return State().handles.ArgCount(es, "jsArgCount"); });
}

jsValue WKE_CALL jsArg(jsExecState es, int index) {
  return EngineCall("jsArg", [&]() -> jsValue {
    if (!State().handles.RequireCurrentCall(es, "jsArg")) return probe::AddValue({});
    if (index < 0 || static_cast<std::size_t>(index) >= es->args.size()) return probe::AddValue({});
    return es->args[static_cast<std::size_t>(index)];
  });
}

const char* WKE_CALL jsToString(jsExecState, jsValue value) {
  return EngineCall("jsToString", [&]() -> const char* {
    return State().handles.lent().LendNarrow(platform::Utf16ToUtf8(probe::TextOf(value, "jsToString")));
  });
}

const wkeWChar* WKE_CALL jsToStringW(jsExecState, jsValue value) {
  return EngineCall("jsToStringW", [&]() -> const wkeWChar* {
    return State().handles.lent().LendWide(probe::TextOf(value, "jsToStringW"));
  });
}

jsValue WKE_CALL jsStringW(jsExecState, const wkeWChar* text) {
  return EngineCall("jsStringW", [&]() -> jsValue {
    if (!text) Complain("jsStringW: no text, making an empty string");
    probe::ScriptValue value;
    value.kind = probe::ValueKind::String;
    if (text) value.text = text;
    return probe::AddValue(std::move(value));
  });
}

jsValue WKE_CALL jsBoolean(bool flag) {
  return EngineCall("jsBoolean", [&]() -> jsValue {
    probe::ScriptValue value;
    value.kind = probe::ValueKind::Boolean;
    value.boolean = flag;
    return probe::AddValue(std::move(value));
  });
}

jsValue WKE_CALL jsInt(int number) {
  return EngineCall("jsInt", [&]() -> jsValue {
    probe::ScriptValue value;
    value.kind = probe::ValueKind::Number;
    value.number = number;
    return probe::AddValue(std::move(value));
  });
}

jsValue WKE_CALL jsNull() {
  return EngineCall("jsNull", []() -> jsValue {
    probe::ScriptValue value;
    value.kind = probe::ValueKind::Null;
    return probe::AddValue(std::move(value));
  });
}

}  // extern "C"
