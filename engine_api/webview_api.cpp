// The engine's entry-point table and its loading by name.
#include "engine_api/webview_api.h"

#include <type_traits>

#include "engine_api/load_webview.h"
#include "platform/platform.h"
#include "platform/utf.h"

namespace vorlix {
namespace {

// Stand-in for an entry point the library lacks: does nothing and gives the
// type's zero (a null view, no text, an empty script value).
template <typename Function>
struct Missing;

template <typename Result, typename... Args>
struct Missing<Result(WKE_CALL*)(Args...)> {
  static Result WKE_CALL Call(Args...) {
    if constexpr (!std::is_void_v<Result>) return Result{};
  }
};

template <typename Function>
void Resolve(void* library, const char* name, Function& slot, const std::function<void(const char*)>& lacking) {
  if (slot) return;
  slot = reinterpret_cast<Function>(platform::FindSymbol(library, name));
  if (slot) return;
  lacking(name);
  slot = &Missing<Function>::Call;
}

void NameInMessageBox(const char* name) { platform::ShowMessageBox(u"wke api not found", platform::Utf8ToUtf16(name)); }

}  // namespace

WebViewApi& Wke() {
  static WebViewApi api;
  return api;
}

void ResolveEntryPoints(void* library, WebViewApi& api, const std::function<void(const char* name)>& lacking) {
#define VORLIX_RESOLVE(ret, name, params) Resolve(library, #name, api.name, lacking);
  VORLIX_WEBVIEW_ENTRY_POINTS(VORLIX_RESOLVE)
#undef VORLIX_RESOLVE
}

bool LoadWebViewApi(const std::u16string& libraryPath) {
  void* library = platform::LoadSharedLibrary(libraryPath);
  if (!library) return false;
  WebViewApi& api = Wke();
  api = WebViewApi{};
  // The engine is initialised before the rest is looked up.
  Resolve(library, "wkeInitializeEx", api.wkeInitializeEx, NameInMessageBox);
  api.wkeInitializeEx(nullptr);
  ResolveEntryPoints(library, api, NameInMessageBox);
  return true;
}

}  // namespace vorlix
