// The script functions called in process as the engine calls them, through
// the tests' fake engine, over the process-wide connection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_engine.h"

namespace vorlix::bench {

class ScriptCalls {
 public:
  // A fresh engine with the twenty functions bound. The engine keeps
  // every result it made until it goes, so make one per call of a large
  // result.
  ScriptCalls();
  ~ScriptCalls();
  ScriptCalls(const ScriptCalls&) = delete;
  ScriptCalls& operator=(const ScriptCalls&) = delete;

  // Script strings made before the call, so the call alone can be timed.
  std::vector<jsValue> Strings(const std::vector<std::u16string>& args);
  test::ScriptValue Call(const std::string& name, const std::vector<jsValue>& args);

  // The fake engine reports misuse of its boundary (a text kept past the
  // next call, a value that is not live) as a failure rather than a crash.
  static bool EngineMisused();

 private:
  std::unique_ptr<test::FakeEngine> engine_;
};

}  // namespace vorlix::bench
