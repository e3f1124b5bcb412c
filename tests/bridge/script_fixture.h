// The script functions bound into the fake engine, over a real user
// database in a program folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "bridge/script_functions.h"
#include "platform/utf.h"
#include "tests/support/fake_engine.h"
#include "tests/db/db_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix::test {

inline ScriptValue Str(const std::u16string& text) {
  ScriptValue value;
  value.kind = ScriptValue::Kind::String;
  value.text = text;
  return value;
}
inline ScriptValue Bool(bool flag) {
  ScriptValue value;
  value.kind = ScriptValue::Kind::Boolean;
  value.boolean = flag;
  return value;
}
inline ScriptValue Int(int number) {
  ScriptValue value;
  value.kind = ScriptValue::Kind::Number;
  value.number = number;
  return value;
}
inline ScriptValue Null() {
  ScriptValue value;
  value.kind = ScriptValue::Kind::Null;
  return value;
}

inline bool operator==(const ScriptValue& a, const ScriptValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ScriptValue::Kind::Boolean:
      return a.boolean == b.boolean;
    case ScriptValue::Kind::Number:
      return a.number == b.number;
    case ScriptValue::Kind::String:
      return a.text == b.text;
    default:
      return true;
  }
}

inline void PrintTo(const ScriptValue& value, std::ostream* os) {
  switch (value.kind) {
    case ScriptValue::Kind::Undefined:
      *os << "undefined";
      break;
    case ScriptValue::Kind::Null:
      *os << "null";
      break;
    case ScriptValue::Kind::Boolean:
      *os << (value.boolean ? "true" : "false");
      break;
    case ScriptValue::Kind::Number:
      *os << value.number;
      break;
    case ScriptValue::Kind::String:
      *os << "string \"" << platform::Utf16ToUtf8(value.text) << "\"";
      break;
  }
}

inline void PrintTo(const ArgRead& read, std::ostream* os) {
  *os << read.index << (read.form == ArgForm::Narrow ? ":narrow" : ":wide");
}

class ScriptFunctionTest : public ProgramFolderTest {
 protected:
  ScriptFunctionTest() : savedView_(MainWebView) { MainWebView = nullptr; }
  ~ScriptFunctionTest() override { MainWebView = savedView_; }

  void SetUp() override {
    ASSERT_TRUE(OpenUserDatabaseAs("tester"));
    BindScriptFunctions();
  }

  // A call with script strings as its arguments.
  ScriptValue Call(const std::string& name, const std::vector<std::u16string>& args = {}) {
    std::vector<jsValue> values;
    for (const std::u16string& arg : args) values.push_back(engine_.String(arg));
    return engine_.Call(name, values);
  }

  // The same with standard output captured (and kept in `out` if given),
  // and nothing else: a failure reported meanwhile would vanish with it.
  ScriptValue CallCaptured(const std::string& name, const std::vector<std::u16string>& args = {},
                           std::string* out = nullptr) {
    OutputCapture capture;
    const ScriptValue result = Call(name, args);
    if (out) *out = capture.out();
    return result;
  }

  // A start of the account's database with standard output captured into
  // `out`, likewise.
  bool OpenCaptured(const char* account, std::string* out) {
    OutputCapture capture;
    const bool opened = OpenUserDatabaseAs(account);
    *out = capture.out();
    return opened;
  }

  // Files in the program folder besides the database.
  std::vector<std::string> OtherFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name != dbFileName) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  FakeEngine engine_;
  FakeUi ui_;

 private:
  wkeWebView savedView_;
};

// A view handle that only the fake engine sees.
inline wkeWebView SomeView() {
  static int view;
  return reinterpret_cast<wkeWebView>(&view);
}

}  // namespace vorlix::test
