// The practice history's script functions on realistic histories, each
// beside Debian's sqlcipher shell running the same select on the same file:
// exportCsv against the shell's CSV export to a file, jsTableQuery and
// getNumErrCount against the shell printing the rows to /dev/null. Ours is
// timed in process around the call alone, the shell by its own timer; the
// key is derived beforehand in both. Each repetition runs ours and then the
// shell, so a busy machine slows both alike; the shell's time is the
// counter peer_ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/drivers.h"
#include "bench/paired.h"
#include "bench/records_dataset.h"
#include "bench/script_calls.h"
#include "bench/shell_peer.h"
#include "platform/utf.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace vorlix::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test::ScriptValue;

const char kExportSelect[] =
    "SELECT id,date_time,category,totalsec,speed,rate,score,totalnum,errnum,bknum,errstr,typedesc,piaonum"
    " FROM records";
const char kShellDiscard[] = ".output /dev/null";

bool IsTrue(const ScriptValue& value) { return value.kind == ScriptValue::Kind::Boolean && value.boolean; }

// The JSON text of the rows: more than the empty array.
bool IsRowsText(const ScriptValue& value) {
  return value.kind == ScriptValue::Kind::String && value.text.size() > 2 && value.text[0] == u'[';
}

// Ten counts, not the empty strings of a table without errors.
bool IsDigitCounts(const ScriptValue& value) {
  return value.kind == ScriptValue::Kind::String && value.text.find(u"\"n9\":") != std::u16string::npos &&
         value.text.find(u"\"n9\":\"\"") == std::u16string::npos;
}

// One call of a script function with string arguments, timed alone.
// Throws when the script gets something other than `accept` takes.
double TimedCall(const std::string& name, const std::vector<std::u16string>& args,
                 bool (*accept)(const ScriptValue&)) {
  ScriptCalls calls;
  const std::vector<jsValue> values = calls.Strings(args);
  const Clock::time_point start = Clock::now();
  const ScriptValue result = calls.Call(name, values);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!accept(result) || ScriptCalls::EngineMisused()) throw std::runtime_error(name + " gave an unexpected result");
  return seconds;
}

// The statement a table function runs, from the line it prints before
// running it ("TableQuery: ...", "TableGetOne: ..."): the shell then runs
// exactly that.
std::string StatementOf(const std::string& name, const std::vector<std::u16string>& args,
                        const std::string& prefix) {
  test::OutputCapture capture;
  ScriptCalls calls;
  calls.Call(name, calls.Strings(args));
  const std::string& printed = capture.out();
  const std::string::size_type at = printed.find(prefix);
  if (at == std::string::npos) throw std::runtime_error("no " + prefix + " line");
  const std::string::size_type start = at + prefix.size();
  return printed.substr(start, printed.find('\n', start) - start);
}

void BM_ExportCsv(benchmark::State& state) {
  const std::string db = RecordsDatabase(static_cast<int>(state.range(0)));
  OpenHistory history(db);
  test::TempDir out;
  const std::string ours = out.file("ours.csv");
  const std::string shell = out.file("shell.csv");
  Paired(
      state, [&] { return TimedCall("exportCsv", {platform::Utf8ToUtf16(ours)}, IsTrue); },
      [&] { return ShellStatementSeconds(db, ".headers on\n.mode csv\n.once " + shell, kExportSelect); });
  state.counters["ours_bytes"] = static_cast<double>(std::filesystem::file_size(ours));
  state.counters["peer_bytes"] = static_cast<double>(std::filesystem::file_size(shell));
}

void BM_TableQuery(benchmark::State& state) {
  const std::string db = RecordsDatabase(static_cast<int>(state.range(0)));
  OpenHistory history(db);
  const std::string select = StatementOf("jsTableQuery", {u"records", u"*"}, "TableQuery: ");
  // The shell's timer counts whole milliseconds: ten runs, their mean.
  Paired(
      state, [&] { return TimedCall("jsTableQuery", {u"records", u"*"}, IsRowsText); },
      [&] { return ShellStatementSeconds(db, kShellDiscard, select, 10); });
}

void BM_NumErrCount(benchmark::State& state) {
  const std::string db = RecordsDatabase(static_cast<int>(state.range(0)));
  OpenHistory history(db);
  const std::string select = StatementOf("getNumErrCount", {}, "TableGetOne: ");
  Paired(
      state, [&] { return TimedCall("getNumErrCount", {}, IsDigitCounts); },
      [&] { return ShellStatementSeconds(db, kShellDiscard, select); });
}

}  // namespace

int ExportCsvDriver(int rows, const std::string& out) {
  const std::string db = ExistingRecordsDatabase(rows);
  if (db.empty()) {
    std::fprintf(stderr, "no dataset of %d rows in %s\n", rows, DataFolder().c_str());
    return 2;
  }
  OpenHistory history(db);
  ScriptCalls calls;
  const ScriptValue result = calls.Call("exportCsv", calls.Strings({platform::Utf8ToUtf16(out)}));
  return IsTrue(result) && !ScriptCalls::EngineMisused() ? 0 : 1;
}

}  // namespace vorlix::bench

using namespace vorlix::bench;

// One pair per repetition, the median of the repetitions reported. A
// million-row export takes seconds: three pairs there.
BENCHMARK(BM_ExportCsv)->Arg(100000)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Arg(1000000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableQuery)->Arg(10000)->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumErrCount)->Arg(1000000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
