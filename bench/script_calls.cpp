#include "bench/script_calls.h"

#include <gtest/gtest.h>

#include "bridge/script_functions.h"

namespace vorlix::bench {

ScriptCalls::ScriptCalls() : engine_(std::make_unique<test::FakeEngine>()) { BindScriptFunctions(); }

ScriptCalls::~ScriptCalls() = default;

std::vector<jsValue> ScriptCalls::Strings(const std::vector<std::u16string>& args) {
  std::vector<jsValue> values;
  for (const std::u16string& arg : args) values.push_back(engine_->String(arg));
  return values;
}

test::ScriptValue ScriptCalls::Call(const std::string& name, const std::vector<jsValue>& args) {
  return engine_->Call(name, args);
}

bool ScriptCalls::EngineMisused() { return testing::UnitTest::GetInstance()->Failed(); }

}  // namespace vorlix::bench
