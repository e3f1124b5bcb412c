// What the engine's parts share: the objects behind the host's handles and
// the engine's one process-wide state, used on the GTK main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine_api/webview_api.h"
#include "engines/common/handle_registry.h"
#include "engines/webkit/host_channel.h"
#include "engines/webkit/process_life.h"
#include "platform/c_edge.h"

struct wkeWebViewObject : engine_common::ViewCallbacks {
  WebKitWebView* widget = nullptr;  // null once destroyed
  // A navigation this engine started itself: neither announced nor taken over.
  std::string ownLoad;
  // A main document already announced while its navigation was decided: the
  // web process's request for it is not announced a second time.
  std::string announced;
  // The developer tools: the callback waiting for them to show.
  bool inspectorHooked = false;
  bool devtoolsPending = false;
  wkeShowDevtoolsCallback devtoolsCallback = nullptr;
  void* devtoolsParam = nullptr;
  guint devtoolsWatch = 0;
  webkit_engine::PageLife life;
};

struct wkeNetJobObject {
  std::string mime;
  const void* data = nullptr;
  std::size_t length = 0;
};

struct jsExecStateObject {
  std::uint32_t serial = 0;             // tells its values from another call's
  std::vector<std::u16string> args;     // the arguments' texts
  bool textless = false;                // an oversized call's: its arguments have no text
  std::vector<std::u16string> strings;  // made by jsStringW during the call
};
namespace webkit_engine {

struct Binding {
  std::string name;
  jsNativeFunction function = nullptr;
  unsigned declared = 0;
};

// An answered request, kept until the package scheme has served it; the
// host keeps the bytes for the whole run, so they are not copied.
struct Answer {
  std::string mime;
  const void* data = nullptr;
  std::size_t length = 0;
};

// One line on standard error, "webview: " first.
void Complain(const std::string& message);

struct Engine {
  WebKitWebContext* context = nullptr;
  HostChannel channel;
  std::vector<Binding> bindings;
  std::map<std::string, Answer> answers;  // by package address, after the scheme
  engine_common::HandleRegistry<wkeWebViewObject, wkeNetJobObject, jsExecStateObject, Complain> handles;
  std::uint32_t nextSerial = 0;
};

// Never destroyed: WebKit may call in while the process ends.
Engine& State();

// A GTK or GLib callback's failure, as a complaint.
void CallbackFailed(const char* what);

// The engine's callbacks as GTK and GLib get them: behind the C edge.
template <auto Callback>
constexpr auto Shielded = &platform::Guarded<Callback, CallbackFailed>::Call;

// Ends the texts lent to the host: every entry point and callback starts with it.
void ReleaseLent();

bool StartsWith(const std::string& text, const char* prefix);

// The web view whose page the extension speaks for; null for other pages
// (the inspector's), which get nothing from the host.
wkeWebViewObject* FindPage(std::uint64_t pageId);

}  // namespace webkit_engine
