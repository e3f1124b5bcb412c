// A stand-in for the web view engine at its C boundary, for the script
// functions' unit tests: script values kept in a table, texts lent until the
// next engine call (then overwritten and freed), "undefined" for a missing
// argument, and a record of what the host asked of it. Also a stand-in for
// the user-interface services, so no real dialog opens.
#pragma once

#include <string>
#include <vector>

#include "engine_api/webview_api.h"
#include "platform/platform.h"

namespace vorlix::test {

struct ScriptValue {
  enum class Kind { Undefined, Null, Boolean, Number, String };
  Kind kind = Kind::Undefined;
  bool boolean = false;
  int number = 0;
  std::u16string text;
};

// How the host read an argument: as the engine's narrow text (key) or as
// UTF-16 (free text and wide text).
enum class ArgForm { Narrow, Wide };
struct ArgRead {
  int index;
  ArgForm form;
  bool operator==(const ArgRead& other) const { return index == other.index && form == other.form; }
};

class FakeEngine {
 public:
  // Takes over Wke() for the object's lifetime.
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  struct Binding {
    const char* name;
    jsNativeFunction function;
    unsigned declared;
  };
  const std::vector<Binding>& bindings() const { return bindings_; }

  // Script values to pass as arguments.
  jsValue String(const std::u16string& text);
  jsValue Number(int value);
  jsValue Null();

  // Calls the function bound under `name` as a script would.
  ScriptValue Call(const std::string& name, const std::vector<jsValue>& args);

  // What the last calls read, in order.
  std::vector<ArgRead> reads;
  int argCountCalls = 0;

  struct DevToolsRequest {
    wkeWebView view;
    std::u16string path;
    wkeShowDevtoolsCallback callback;
    void* param;
  };
  std::vector<DevToolsRequest> devTools;
  std::vector<wkeWebView> windowHandleQueries;
  wkeWindowHandle windowHandle = nullptr;

  // The named entry point throws at its next call, standing in for any
  // failure inside a handler (running out of memory, above all).
  std::string throwOnce;
  // jsToString or jsToStringW gives no text at its next call, as an engine
  // does for an argument it could not carry.
  std::string noTextOnce;

  bool NoText(const char* entryPoint) {
    if (noTextOnce != entryPoint) return false;
    noTextOnce.clear();
    return true;
  }

  // Engine entry points.
  static void WKE_CALL BindFunction(const char* name, jsNativeFunction function, unsigned argCount);
  static int WKE_CALL ArgCount(jsExecState es);
  static jsValue WKE_CALL Arg(jsExecState es, int index);
  static const char* WKE_CALL ToString(jsExecState es, jsValue value);
  static const wkeWChar* WKE_CALL ToStringW(jsExecState es, jsValue value);
  static jsValue WKE_CALL StringW(jsExecState es, const wkeWChar* text);
  static jsValue WKE_CALL Boolean(bool value);
  static jsValue WKE_CALL Int(int value);
  static jsValue WKE_CALL NullValue();
  static wkeWindowHandle WKE_CALL GetWindowHandle(wkeWebView view);
  static void WKE_CALL ShowDevtools(wkeWebView view, const wkeWChar* path, wkeShowDevtoolsCallback callback,
                                    void* param);

 private:
  static FakeEngine& Current();
  jsValue Add(ScriptValue value);
  const ScriptValue& Value(jsValue handle) const;
  int ArgIndexOf(jsValue handle) const;
  void MaybeThrow(const char* entryPoint);
  void EndLoan();
  void CheckState(jsExecState es) const;
  // The common start of jsToString and jsToStringW; false: no text this time.
  bool BeginTextRead(jsExecState es, jsValue handle, const char* entryPoint, ArgForm form);

  WebViewApi saved_;
  std::vector<Binding> bindings_;
  std::vector<ScriptValue> values_;
  std::vector<jsValue> args_;
  jsExecState state_ = nullptr;
  std::vector<int> argIndex_;  // per value: the argument it is, or -1
  char* lentNarrow_ = nullptr;
  std::size_t lentNarrowSize_ = 0;
  wkeWChar* lentWide_ = nullptr;
  std::size_t lentWideSize_ = 0;
};

// Dialogs answered by the test, shell openings and message boxes recorded.
class FakeUi {
 public:
  FakeUi();
  ~FakeUi();
  FakeUi(const FakeUi&) = delete;
  FakeUi& operator=(const FakeUi&) = delete;

  struct FolderRequest {
    void* owner;
    std::u16string title;
  };
  std::vector<FolderRequest> folderRequests;
  std::vector<platform::FileDialogRequest> fileRequests;
  std::vector<std::u16string> opened;

  // The user's answer to the next dialogs: a path, or cancel.
  bool accept = false;
  std::u16string answer;
  // Dialogs and the shell throw instead.
  bool fail = false;
  // The shell reports that it could not open the target.
  bool shellRefuses = false;

 private:
  static FakeUi& Current();
  static bool ChooseFolder(void* owner, const std::u16string& title, std::u16string& path);
  static bool ChooseFile(const platform::FileDialogRequest& request, std::u16string& path);
  static bool Open(const std::u16string& target);
  platform::UiServices saved_;
};

}  // namespace vorlix::test
