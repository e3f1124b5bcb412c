// The web view engine's C interface, as far as the host uses it: our own
// declarations, with the engine's names. Every function and callback uses
// the C calling convention; a script value is a 64-bit integer; UTF-16 text
// is char16_t on every system (wchar_t on Windows has the same layout).
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define WKE_CALL __cdecl
#else
#define WKE_CALL
#endif

extern "C" {

struct wkeWebViewObject;
struct wkeNetJobObject;
struct jsExecStateObject;

typedef wkeWebViewObject* wkeWebView;
typedef wkeNetJobObject* wkeNetJob;
typedef jsExecStateObject* jsExecState;
typedef std::int64_t jsValue;
typedef char16_t wkeWChar;
// The system's window handle: HWND on Windows, GtkWidget* on Linux.
typedef void* wkeWindowHandle;

// Answers one request: true when the host has set the response.
typedef bool(WKE_CALL* wkeLoadUrlBeginCallback)(wkeWebView view, void* param, const char* url, wkeNetJob job);
typedef void(WKE_CALL* wkeWindowDestroyCallback)(wkeWebView view, void* param);
typedef void(WKE_CALL* wkeShowDevtoolsCallback)(wkeWebView view, void* param);
typedef jsValue(WKE_CALL* jsNativeFunction)(jsExecState es);

// A web window as a child of its parent window.
constexpr int WKE_WINDOW_TYPE_CONTROL = 2;

}  // extern "C"

// Every entry point of the engine that the host calls, by exported name.
#define VORLIX_WEBVIEW_ENTRY_POINTS(X)                                                                   \
  X(void, wkeInitializeEx, (const void* settings))                                                      \
  X(wkeWebView, wkeCreateWebWindow, (int type, wkeWindowHandle parent, int x, int y, int width, int height)) \
  X(void, wkeLoadHTML, (wkeWebView view, const char* html))                                              \
  X(void, wkeSetWindowTitleW, (wkeWebView view, const wkeWChar* title))                                  \
  X(void, wkeOnLoadUrlBegin, (wkeWebView view, wkeLoadUrlBeginCallback callback, void* param))           \
  X(void, wkeNetSetMIMEType, (wkeNetJob job, const char* type))                                          \
  X(void, wkeNetSetData, (wkeNetJob job, void* buffer, int length))                                      \
  X(void, wkeOnWindowDestroy, (wkeWebView view, wkeWindowDestroyCallback callback, void* param))         \
  X(void, wkeShowWindow, (wkeWebView view, bool show))                                                   \
  X(wkeWindowHandle, wkeGetWindowHandle, (wkeWebView view))                                              \
  X(void, wkeShowDevtools, (wkeWebView view, const wkeWChar* path, wkeShowDevtoolsCallback callback, void* param)) \
  X(void, jsBindFunction, (const char* name, jsNativeFunction function, unsigned argCount))               \
  X(int, jsArgCount, (jsExecState es))                                                                   \
  X(jsValue, jsArg, (jsExecState es, int index))                                                         \
  X(const char*, jsToString, (jsExecState es, jsValue value))                                            \
  X(const wkeWChar*, jsToStringW, (jsExecState es, jsValue value))                                       \
  X(jsValue, jsStringW, (jsExecState es, const wkeWChar* text))                                          \
  X(jsValue, jsBoolean, (bool value))                                                                    \
  X(jsValue, jsInt, (int value))                                                                         \
  X(jsValue, jsNull, ())

namespace vorlix {

// The entry points, null until resolved (ResolveEntryPoints).
struct WebViewApi {
#define VORLIX_API_MEMBER(ret, name, params) ret(WKE_CALL* name) params = nullptr;
  VORLIX_WEBVIEW_ENTRY_POINTS(VORLIX_API_MEMBER)
#undef VORLIX_API_MEMBER
};

// The table the host calls through; filled by LoadWebViewApi.
WebViewApi& Wke();

}  // namespace vorlix
