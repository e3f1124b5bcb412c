// Saving a finished run at 100,000 stored runs, through the script
// functions as the page calls them: now one jsTableBatch (the record and
// its 22 key rows, one commit), beside the edition before's calls (the
// record's jsTableInsert, its id by jsTableGetOne, then a jsTableInsert per
// key row, each its own commit) and beside a single jsTableInsert.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/records_dataset.h"
#include "bench/script_calls.h"
#include "db/user_database.h"
#include "platform/utf.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace vorlix::bench {
namespace {

using Clock = std::chrono::steady_clock;

const char kRecord[] =
    R"({"bknum":1,"category":1,"errnum":2,"errstr":"41","piaonum":0,"rate":97.5,"score":118.2,)"
    R"("speed":121.3,"totalnum":80,"totalsec":40,"typedesc":"数字练习（12位）"})";

// A drill's key rows as the page makes them: the keys used, the rows
// entered and the ten tenths; `parent` names the run's id.
std::vector<std::string> KeyRows(const std::string& parent) {
  std::vector<std::string> rows;
  const char* const keys[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Enter"};
  for (const char* key : keys) {
    rows.push_back(parent + R"("count":8,"errnum":1,"extra":0,"keyname":")" + key +
                   R"(","timed":7,"totalms":2100,"typed":"3"})");
  }
  rows.push_back(parent + R"("count":7,"errnum":1,"extra":0,"keyname":"rows","timed":0,"totalms":0,"typed":""})");
  for (int i = 1; i <= 10; ++i) {
    rows.push_back(parent + R"("count":8,"errnum":0,"extra":0,"keyname":"#)" + std::to_string(i) +
                   R"(","timed":0,"totalms":4000,"typed":""})");
  }
  return rows;
}

// One call, timed alone; its answer checked.
double Timed(const std::string& name, const std::vector<std::string>& args) {
  ScriptCalls engine;
  std::vector<std::u16string> texts;
  for (const std::string& arg : args) texts.push_back(platform::Utf8ToUtf16(arg));
  const std::vector<jsValue> values = engine.Strings(texts);
  const Clock::time_point start = Clock::now();
  const test::ScriptValue result = engine.Call(name, values);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  using Kind = test::ScriptValue::Kind;
  const bool failed = result.kind == Kind::Boolean  ? !result.boolean
                      : result.kind == Kind::Number ? result.number < 0
                                                    : result.kind != Kind::String;
  if (ScriptCalls::EngineMisused() || failed) throw std::runtime_error(name + " failed");
  return seconds;
}

double SaveAsOneBatch() {
  std::string steps = std::string(R"([{"insert":"records","row":)") + kRecord + "}";
  for (const std::string& row : KeyRows("{"))
    steps += R"(,{"insert":"keystats","parent":"record_id","row":)" + row + "}";
  return Timed("jsTableBatch", {steps + "]"});
}

double SaveCallByCall() {
  double seconds = Timed("jsTableInsert", {"records", kRecord});
  seconds += Timed("jsTableGetOne", {"records", "max(id) AS id", ""});
  const std::string id = std::to_string(userDb.execInt("SELECT max(id) FROM records"));
  for (const std::string& row : KeyRows(R"({"record_id":)" + id + ","))
    seconds += Timed("jsTableInsert", {"keystats", row});
  return seconds;
}

double SingleInsert() { return Timed("jsTableInsert", {"records", kRecord}); }

void BM_RunSave(benchmark::State& state) {
  // A copy: the saves must not grow the dataset the other figures read.
  test::TempDir dir;
  const std::string copy = dir.file("userdata.db");
  std::filesystem::copy_file(KeystatsDatabase(static_cast<int>(state.range(0))), copy);
  OpenHistory history(copy);
  test::OutputCapture quiet;  // the table functions print every statement
  double before = 0, single = 0;
  try {
    // Once each, untimed: the first sync after the copy writes the whole
    // copied file out.
    SaveAsOneBatch();
    SaveCallByCall();
    SingleInsert();
    for (auto _ : state) {
      state.SetIterationTime(SaveAsOneBatch());
      before += SaveCallByCall();
      single += SingleInsert();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["peer_ms"] = 1000 * before / n;
  state.counters["insert_ms"] = 1000 * single / n;
}

}  // namespace
}  // namespace vorlix::bench

using namespace vorlix::bench;

BENCHMARK(BM_RunSave)->Arg(100000)->Iterations(5)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
