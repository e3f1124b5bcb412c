// The six table functions as the engine calls them, with arbitrary argument
// counts and texts, through the tests' fake engine over a scratch database.
// Input: one byte of argument count, then arguments separated by 0xFF bytes,
// each a kind byte (text, number, null) and UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/script_functions.h"
#include "fuzz/scratch_database.h"
#include "platform/utf.h"
#include "tests/support/fake_engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorlix::fuzz::QuietHost();
  vorlix::fuzz::OpenScratchDatabase();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = data[0] % 8;
  std::vector<std::string> pieces(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0xFF) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(static_cast<char>(data[i]));
    }
  }

  // A fresh engine per input, so that its value table does not grow over a run.
  vorlix::test::FakeEngine engine;
  vorlix::BindScriptFunctions();
  std::vector<jsValue> args;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string piece = i < pieces.size() ? pieces[i] : std::string();
    const unsigned kind = piece.empty() ? 0 : static_cast<unsigned char>(piece[0]) % 4;
    const std::string text = piece.empty() ? piece : piece.substr(1);
    if (kind == 1) {
      args.push_back(engine.Number(static_cast<int>(text.size())));
    } else if (kind == 2) {
      args.push_back(engine.Null());
    } else {
      args.push_back(engine.String(platform::Utf8ToUtf16(text)));
    }
  }
  for (const char* name :
       {"jsTableQuery", "jsTableGetOne", "jsTableCount", "jsTableInsert", "jsTableUpdate", "jsTableDelete"}) {
    engine.Call(name, args);
  }
  // The fake engine reports misuse of its boundary (a handler reading a text
  // after its loan ended, returning no value) as a test failure.
  if (testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
    vorlix::fuzz::Fail("engine boundary misused");
  }
  vorlix::fuzz::TrimScratchDatabase();
  return 0;
}
