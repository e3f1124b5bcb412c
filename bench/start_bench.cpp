// The start: the built Linux program in a fresh program folder with the
// probe engine and a small package, with or without its userdata.db, timed from outside, from just before
// its process is made to the moment the probe's log shows the first request
// answered from the package. Beside it the key derivation's own cost: a new
// connection's open, key and first read of a just-made userdata.db, which
// every start pays.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/records_dataset.h"
#include "db/user_database.h"
#include "tests/e2e/program_harness.h"
#include "tests/support/temp_dir.h"

namespace vorlix::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Whether the log holds a request the program answered.
bool AnsweredRequest(const std::string& logPath) {
  if (!std::filesystem::exists(logPath)) return false;
  const std::string log = test::ReadFileBytes(logPath);
  for (std::string::size_type at = log.find("{\"event\":\"request\""); at != std::string::npos;
       at = log.find("{\"event\":\"request\"", at + 1)) {
    const std::string line = log.substr(at, log.find('\n', at) - at);
    if (line.find("\"handled\":true") != std::string::npos) return true;
  }
  return false;
}

// Whether the process has ended (a zombie not yet collected counts): the
// wait then stops at once instead of running into its deadline.
bool Ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  // pid, (name), state: the name holds no blank here.
  return !(stat >> field >> field >> field) || field == "Z" || field == "X";
}

// Waits for the answered request, woken by every write in the folder (the
// probe appends and flushes each line); the time it was first seen.
bool WaitForAnsweredRequest(int pid, const std::string& folder, const std::string& logPath,
                            Clock::time_point deadline, Clock::time_point& seen) {
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return false;
  inotify_add_watch(watch, folder.c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
  bool found = false;
  char events[4096];
  for (bool ended = false; !found && !ended && Clock::now() < deadline;) {
    ended = Ended(pid);
    pollfd ready{watch, POLLIN, 0};
    poll(&ready, 1, 5);
    while (read(watch, events, sizeof events) > 0) {
    }
    found = AnsweredRequest(logPath);
    if (found) seen = Clock::now();
  }
  close(watch);
  return found;
}

// Open, key and first read of a new connection to a just-made database.
double KeyDerivationSeconds(const std::string& db) {
  const Clock::time_point start = Clock::now();
  SQLite3DB connection;
  connection.open(db.c_str(), dbPassphrase.c_str());
  benchmark::DoNotOptimize(connection.execInt("SELECT count(*) FROM sqlite_master"));
  connection.close();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each repetition: one start (the iteration's time), then one key
// derivation (the counter peer_ms), so a busy machine slows both alike.
// Argument 1: the first start, which makes userdata.db; 0: every later one,
// with the database a first start left.
void BM_ProgramStart(benchmark::State& state) {
  const bool first = state.range(0) == 1;
  const std::string db = RecordsDatabase(0);  // what a first start leaves
  double peerSeconds = 0;
  for (auto _ : state) {
    const test::ProgramFolder folder;  // program, engine, package
    if (!first) std::filesystem::copy_file(db, folder.dbPath());
    const std::string log = folder.path("probe-start.log");
    const Clock::time_point start = Clock::now();
    const int pid = folder.Start(test::Steps({}), Json::Value(), "start");
    Clock::time_point seen;
    const bool answered = WaitForAnsweredRequest(pid, folder.path(), log, start + std::chrono::seconds(30), seen);
    const test::ProgramRun run = folder.Wait(pid, "start", 30);
    if (!answered || run.exitCode != 0 || !run.boxes.empty()) {
      state.SkipWithError(("the program did not start: " + run.err.substr(0, 300)).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
    peerSeconds += KeyDerivationSeconds(db);
  }
  state.counters["peer_ms"] = 1000 * peerSeconds / static_cast<double>(state.iterations());
}

}  // namespace
}  // namespace vorlix::bench

using namespace vorlix::bench;

BENCHMARK(BM_ProgramStart)->Arg(1)->Arg(0)->Iterations(1)->Repetitions(10)->UseManualTime()->Unit(benchmark::kMillisecond);
