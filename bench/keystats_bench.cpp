// The selects the page runs on its per-key figures and its history, at
// 100,000 stored runs, through the script functions as the page calls them.
// The select texts are the page's own: its model builds them
// (bench/page_selects.js under Node). Figures: the recent per-key select
// (the window and the aggregate), the 30-day progress select with the
// host's index and without it (as before the index), and every call of the
// history screen together.
#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "bench/records_dataset.h"
#include "bench/script_calls.h"
#include "db/user_database.h"
#include "platform/utf.h"
#include "tests/support/stdout_capture.h"

namespace vorlix::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Call = std::vector<std::string>;  // function name, then its arguments

const int kRuns = 100000;

// The calls the page's model makes, from `node page_selects.js args`.
std::vector<Call> PageCalls(const std::string& args) {
  const std::string command = std::string(VORLIX_NODE_PROGRAM) + " " + VORLIX_PAGE_SELECTS + " " + args;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
  std::vector<Call> calls;
  std::istringstream lines(text);
  Json::CharReaderBuilder builder;
  for (std::string line; std::getline(lines, line);) {
    Json::Value value;
    std::string errors;
    std::istringstream in(line);
    if (!Json::parseFromStream(builder, in, &value, &errors) || !value.isArray()) {
      throw std::runtime_error("page_selects.js: " + line);
    }
    Call call;
    for (const Json::Value& item : value) call.push_back(item.asString());
    calls.push_back(call);
  }
  if (calls.empty()) throw std::runtime_error("no calls from " + command);
  return calls;
}

// The calls run one after the other, timed together; the last result's text.
double TimedCalls(const std::vector<Call>& calls, std::u16string* last = nullptr) {
  test::OutputCapture quiet;  // the table functions print every statement
  double seconds = 0;
  for (const Call& call : calls) {
    ScriptCalls engine;
    std::vector<std::u16string> args;
    for (std::size_t i = 1; i < call.size(); ++i) args.push_back(platform::Utf8ToUtf16(call[i]));
    const std::vector<jsValue> values = engine.Strings(args);
    const Clock::time_point start = Clock::now();
    const test::ScriptValue result = engine.Call(call[0], values);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (ScriptCalls::EngineMisused() || result.kind == test::ScriptValue::Kind::Undefined) {
      throw std::runtime_error(call[0] + " failed");
    }
    if (last) *last = result.text;
  }
  return seconds;
}

// The newest run's day, the page's "today" on this history.
std::string LastDay() {
  SQLite3Query q = userDb.execQuery("SELECT substr(max(date_time),1,10) FROM records");
  return q.textValue(0);
}

// The same calls without the host's indexes on `records`: as before them.
std::vector<Call> WithoutIndexes(std::vector<Call> calls) {
  for (Call& call : calls) call[1] += " NOT INDEXED";
  return calls;
}

std::vector<Call> DaysCalls() { return PageCalls("days " + LastDay()); }

// The page's two calls: the window's record ids, then the aggregate over
// them (its text made from those ids, outside the time).
double RecentSelect() {
  std::u16string ids;
  double seconds = TimedCalls(PageCalls("window"), &ids);
  std::string args;
  const std::string text = platform::Utf16ToUtf8(ids);
  for (std::size_t at = 0; (at = text.find("\"record_id\":", at)) != std::string::npos;) {
    at += 12;
    args += " " + std::to_string(std::stol(text.substr(at)));
  }
  if (args.empty()) throw std::runtime_error("no runs in the window");
  return seconds + TimedCalls(PageCalls("recent" + args));
}

void BM_RecentKeySelect(benchmark::State& state) {
  OpenHistory history(KeystatsDatabase(static_cast<int>(state.range(0))));
  const std::vector<Call> before = WithoutIndexes(DaysCalls());
  Paired(state, RecentSelect, [&] { return TimedCalls(before); });
}

void BM_ThirtyDaySelect(benchmark::State& state) {
  OpenHistory history(KeystatsDatabase(static_cast<int>(state.range(0))));
  const std::vector<Call> days = DaysCalls();
  const std::vector<Call> before = WithoutIndexes(days);
  Paired(state, [&] { return TimedCalls(days); }, [&] { return TimedCalls(before); });
}

void BM_HistoryView(benchmark::State& state) {
  OpenHistory history(KeystatsDatabase(static_cast<int>(state.range(0))));
  const std::vector<Call> view = PageCalls("history " + LastDay());
  const std::vector<Call> before = WithoutIndexes(view);
  Paired(state, [&] { return TimedCalls(view); }, [&] { return TimedCalls(before); });
}

}  // namespace
}  // namespace vorlix::bench

using namespace vorlix::bench;

BENCHMARK(BM_RecentKeySelect)->Arg(kRuns)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThirtyDaySelect)->Arg(kRuns)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryView)->Arg(kRuns)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
