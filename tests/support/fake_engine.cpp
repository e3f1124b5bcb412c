/*
 * Stands in for the browser engine and the system's dialogs by putting static functions into the
 * tables Wke() and platform::Ui() return, and by restoring the old entries on destruction. Each
 * static function reaches the one living fake through Current(). A test makes values, which are
 * handles into values_, and runs a bound host function with Call; the host then calls back into
 * the entry points, which record what it asked for, hand out texts that die at the next engine
 * call, and throw where the test wants it.
 */
#include "tests/support/fake_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/utf.h"

// The engine's opaque call state, as this fake engine keeps it.
struct jsExecStateObject {
  int call = 0;
};

namespace vorlix::test {
namespace {

FakeEngine* engineInstance = nullptr;
FakeUi* uiInstance = nullptr;

std::string NarrowText(const ScriptValue& value) {
  switch (value.kind) {
    case ScriptValue::Kind::Undefined:
      return "undefined";
    case ScriptValue::Kind::Null:
      return "null";
    case ScriptValue::Kind::Boolean:
      return value.boolean ? "true" : "false";
    case ScriptValue::Kind::Number:
      return std::to_string(value.number);
    case ScriptValue::Kind::String:
      return platform::Utf16ToUtf8(value.text);
  }
  return {};
}

}  // namespace

FakeEngine::FakeEngine() : saved_(Wke()) {
  // The table's plain functions have no object argument, so there can be only one fake for them to
  // find.
  if (engineInstance) std::abort();
  engineInstance = this;
  WebViewApi& api = Wke();
  api.jsBindFunction = BindFunction;
  api.jsArgCount = ArgCount;
  api.jsArg = Arg;
  api.jsToString = ToString;
  api.jsToStringW = ToStringW;
  api.jsStringW = StringW;
  api.jsBoolean = Boolean;
  api.jsInt = Int;
  api.jsNull = NullValue;
  api.wkeGetWindowHandle = GetWindowHandle;
  api.wkeShowDevtools = ShowDevtools;
}

FakeEngine::~FakeEngine() {
  // Frees a text that is still lent; no later engine call would do it.
  EndLoan();
  Wke() = saved_;
  engineInstance = nullptr;
}

FakeEngine& FakeEngine::Current() {
  if (!engineInstance) std::abort();
  return *engineInstance;
}

jsValue FakeEngine::Add(ScriptValue value) {
  // The two lists grow together, and a handle is the position plus one: the first value is handle
  // 1, and 0 is never valid.
  values_.push_back(std::move(value));
  argIndex_.push_back(-1);
  return static_cast<jsValue>(values_.size());
}

const ScriptValue& FakeEngine::Value(jsValue handle) const {
  static const ScriptValue kInvalid;
  if (handle < 1 || static_cast<std::size_t>(handle) > values_.size()) {
    // A bad handle fails the test but not the process: the caller goes on with a default value.
    ADD_FAILURE() << "not a script value: " << handle;
    return kInvalid;
  }
  return values_[static_cast<std::size_t>(handle - 1)];
}

// A lent text is good until the next engine call: then it is overwritten
// and freed, so a host that kept it reads garbage (or ASan reports it).
void FakeEngine::EndLoan() {
  if (lentNarrow_) {
    // The size counts the terminator, so that is overwritten too.
    std::memset(lentNarrow_, 'Z', lentNarrowSize_);
    delete[] lentNarrow_;
    lentNarrow_ = nullptr;
  }
  if (lentWide_) {
    for (std::size_t i = 0; i < lentWideSize_; ++i) lentWide_[i] = u'Z';
    delete[] lentWide_;
    lentWide_ = nullptr;
  }
}

int FakeEngine::ArgIndexOf(jsValue handle) const {
  if (handle < 1 || static_cast<std::size_t>(handle) > values_.size()) return -1;
  return argIndex_[static_cast<std::size_t>(handle - 1)];
}

void FakeEngine::MaybeThrow(const char* entryPoint) {
  // Cleared before the throw, so the same entry point works again when the host calls it while
  // handling the failure.
  if (throwOnce != entryPoint) return;
  throwOnce.clear();
  throw std::bad_alloc();
}

void FakeEngine::CheckState(jsExecState es) const {
  // state_ is set only while Call runs the host's function, so outside it any state fails.
  if (!state_ || es != state_) ADD_FAILURE() << "engine called outside the current script call";
}

jsValue FakeEngine::String(const std::u16string& text) {
  ScriptValue value;
  value.kind = ScriptValue::Kind::String;
  value.text = text;
  return Add(std::move(value));
}

// Like String and Null, makes a value without ending a loan, as a test may call it directly. The
// entry points Int and NullValue end the loan first and then come here.
jsValue FakeEngine::Number(int number) {
  ScriptValue value;
  value.kind = ScriptValue::Kind::Number;
  value.number = number;
  return Add(std::move(value));
}

jsValue FakeEngine::Null() {
  ScriptValue value;
  value.kind = ScriptValue::Kind::Null;
  return Add(std::move(value));
}

ScriptValue FakeEngine::Call(const std::string& name, const std::vector<jsValue>& args) {
  const Binding* binding = nullptr;
  for (const Binding& each : bindings_) {
    // No break: a name bound twice calls the later binding.
    if (name == each.name) binding = &each;
  }
  if (!binding) {
    ADD_FAILURE() << name << " is not bound";
    return {};
  }
  // Positions left from an earlier call would make its arguments look like reads of this one. A
  // handle passed twice keeps its later position: for {3, 3} a read is recorded as argument 1.
  for (int& index : argIndex_) index = -1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] >= 1 && static_cast<std::size_t>(args[i]) <= values_.size()) {
      argIndex_[static_cast<std::size_t>(args[i] - 1)] = static_cast<int>(i);
    }
  }
  // Cleared at the start and not at the end, so a test can look at them after the call.
  reads.clear();
  argCountCalls = 0;
  jsExecStateObject state;
  state_ = &state;
  args_ = args;
  const jsValue result = binding->function(&state);
  state_ = nullptr;
  // A text the host kept beyond its call is garbage from here on.
  EndLoan();
  ScriptValue value = Value(result);
  if (value.kind == ScriptValue::Kind::Undefined) ADD_FAILURE() << name << " returned undefined";
  return value;
}

void WKE_CALL FakeEngine::BindFunction(const char* name, jsNativeFunction function, unsigned argCount) {
  FakeEngine& engine = Current();
  engine.EndLoan();
  engine.bindings_.push_back({name, function, argCount});
}

int WKE_CALL FakeEngine::ArgCount(jsExecState es) {
  FakeEngine& engine = Current();
  engine.CheckState(es);
  engine.EndLoan();
  engine.MaybeThrow("jsArgCount");
  ++engine.argCountCalls;
  return static_cast<int>(engine.args_.size());
}

jsValue WKE_CALL FakeEngine::Arg(jsExecState es, int index) {
  FakeEngine& engine = Current();
  engine.CheckState(es);
  engine.EndLoan();
  if (index >= 0 && static_cast<std::size_t>(index) < engine.args_.size()) {
    return engine.args_[static_cast<std::size_t>(index)];
  }
  // An index out of range gives a new value that carries this index, so reading the text of a
  // missing argument is recorded as well: with one argument, Arg(1) is noted as index 1.
  const jsValue missing = engine.Add(ScriptValue{});
  engine.argIndex_.back() = index;
  return missing;
}

bool FakeEngine::BeginTextRead(jsExecState es, jsValue handle, const char* entryPoint, ArgForm form) {
  CheckState(es);
  // The earlier text dies even if this read throws or gives no text; such a read is not recorded.
  EndLoan();
  MaybeThrow(entryPoint);
  if (NoText(entryPoint)) return false;
  const int index = ArgIndexOf(handle);
  if (index >= 0) reads.push_back({index, form});
  return true;
}

const char* WKE_CALL FakeEngine::ToString(jsExecState es, jsValue handle) {
  FakeEngine& engine = Current();
  if (!engine.BeginTextRead(es, handle, "jsToString", ArgForm::Narrow)) return nullptr;
  const std::string text = NarrowText(engine.Value(handle));
  // A heap block of the exact size, so a host reading past the terminator leaves the block and
  // ASan can report it.
  engine.lentNarrowSize_ = text.size() + 1;
  engine.lentNarrow_ = new char[engine.lentNarrowSize_];
  std::memcpy(engine.lentNarrow_, text.c_str(), engine.lentNarrowSize_);
  return engine.lentNarrow_;
}

const wkeWChar* WKE_CALL FakeEngine::ToStringW(jsExecState es, jsValue handle) {
  FakeEngine& engine = Current();
  if (!engine.BeginTextRead(es, handle, "jsToStringW", ArgForm::Wide)) return nullptr;
  const ScriptValue& value = engine.Value(handle);
  // Values other than strings take the wide form of their narrow text, so both entry points give
  // the same characters.
  const std::u16string text =
      value.kind == ScriptValue::Kind::String ? value.text : platform::Utf8ToUtf16(NarrowText(value));
  engine.lentWideSize_ = text.size() + 1;
  engine.lentWide_ = new wkeWChar[engine.lentWideSize_];
  std::memcpy(engine.lentWide_, text.c_str(), engine.lentWideSize_ * sizeof(wkeWChar));
  return engine.lentWide_;
}

jsValue WKE_CALL FakeEngine::StringW(jsExecState es, const wkeWChar* text) {
  FakeEngine& engine = Current();
  engine.CheckState(es);
  engine.MaybeThrow("jsStringW");
  if (!text) {
    // Fails the test, then goes on with an empty text so that the call still returns a string.
    ADD_FAILURE() << "jsStringW without a text";
    text = u"";
  }
  ScriptValue value;
  value.kind = ScriptValue::Kind::String;
  value.text = text;
  // Only after the copy above: the host may pass on the very text jsToStringW lent it, and ending
  // the loan first would free it before it is read.
  engine.EndLoan();
  return engine.Add(std::move(value));
}

jsValue WKE_CALL FakeEngine::Boolean(bool flag) {
  FakeEngine& engine = Current();
  engine.EndLoan();
  engine.MaybeThrow("jsBoolean");
  ScriptValue value;
  value.kind = ScriptValue::Kind::Boolean;
  value.boolean = flag;
  return engine.Add(std::move(value));
}

jsValue WKE_CALL FakeEngine::Int(int number) {
  FakeEngine& engine = Current();
  engine.EndLoan();
  return engine.Number(number);
}

jsValue WKE_CALL FakeEngine::NullValue() {
  FakeEngine& engine = Current();
  engine.EndLoan();
  return engine.Null();
}

wkeWindowHandle WKE_CALL FakeEngine::GetWindowHandle(wkeWebView view) {
  FakeEngine& engine = Current();
  engine.EndLoan();
  // Each query is recorded with its view; the answer is whatever handle the test has set.
  engine.windowHandleQueries.push_back(view);
  return engine.windowHandle;
}

void WKE_CALL FakeEngine::ShowDevtools(wkeWebView view, const wkeWChar* path, wkeShowDevtoolsCallback callback,
                                       void* param) {
  FakeEngine& engine = Current();
  engine.EndLoan();
  engine.MaybeThrow("wkeShowDevtools");
  // The callback is kept with its param and not run here. A null path is stored as "<null>", so a
  // test can tell it from an empty one.
  engine.devTools.push_back({view, path ? std::u16string(path) : std::u16string(u"<null>"), callback, param});
}

FakeUi::FakeUi() : saved_(platform::Ui()) {
  // One at a time, for the same reason as the engine: the services are static functions.
  if (uiInstance) std::abort();
  uiInstance = this;
  platform::UiServices& ui = platform::Ui();
  ui.chooseFolder = ChooseFolder;
  ui.chooseFile = ChooseFile;
  ui.openWithShell = Open;
}

FakeUi::~FakeUi() {
  platform::Ui() = saved_;
  uiInstance = nullptr;
}

FakeUi& FakeUi::Current() {
  if (!uiInstance) std::abort();
  return *uiInstance;
}

bool FakeUi::ChooseFolder(void* owner, const std::u16string& title, std::u16string& path) {
  FakeUi& ui = Current();
  // Thrown before the request is recorded, so a failed call leaves no trace in the lists.
  if (ui.fail) throw std::bad_alloc();
  ui.folderRequests.push_back({owner, title});
  // When the user is to cancel, `path` stays as the caller set it.
  if (ui.accept) path = ui.answer;
  return ui.accept;
}

bool FakeUi::ChooseFile(const platform::FileDialogRequest& request, std::u16string& path) {
  FakeUi& ui = Current();
  if (ui.fail) throw std::bad_alloc();
  ui.fileRequests.push_back(request);
  if (ui.accept) path = ui.answer;
  return ui.accept;
}

bool FakeUi::Open(const std::u16string& target) {
  FakeUi& ui = Current();
  if (ui.fail) throw std::bad_alloc();
  // Recorded even when the shell is set to refuse, so a test can see what was tried.
  ui.opened.push_back(target);
  return !ui.shellRefuses;
}

}  // namespace vorlix::test
