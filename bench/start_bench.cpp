// The start: the built Linux program in a fresh program folder with the
// probe engine and a small package, with or without its userdata.db, timed from outside, from just before
// its process is made to the moment the probe's log shows the first request
// answered from the package. Beside it the key derivation's own cost: a new
// connection's open, key and first read of a just-made userdata.db, which
// every start pays; and GTK's own start (bench/gtk_start_peer.cpp), timed the
// same way, which every start pays too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/records_dataset.h"
#include "db/user_database.h"
#include "tests/support/program_harness.h"
#include "tests/support/program_process.h"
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

// Waits until `seenInFile` holds for the file, woken by every write in the
// folder (the probe appends and flushes each line); the time it first held.
bool WaitForFile(int pid, const std::string& folder, const std::string& file,
                 const std::function<bool(const std::string&)>& seenInFile, Clock::time_point deadline,
                 Clock::time_point& seen) {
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
    found = seenInFile(file);
    if (found) seen = Clock::now();
  }
  close(watch);
  return found;
}

// GTK's own start in a new process, in the environment the program runs in;
// a negative value when the peer did not get to its first idle call.
double GtkStartSeconds(const std::string& folder) {
  const std::string file = folder + "/gtk-ready.txt";
  const Clock::time_point start = Clock::now();
  test::ProgramLaunch launch;
  launch.argv = {VORLIX_GTK_START_PEER, file};
  launch.folder = folder;
  const pid_t pid = test::LaunchProgram(launch);
  Clock::time_point seen;
  const bool ready = WaitForFile(
      pid, folder, file, [](const std::string& path) { return std::filesystem::exists(path); },
      start + std::chrono::seconds(30), seen);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!ready || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(seen - start).count();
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
// derivation (the counter peer_ms) and one GTK start (gtk_ms), so a busy
// machine slows all alike.
// Argument 1: the first start, which makes userdata.db; 0: every later one,
// with the database a first start left.
void BM_ProgramStart(benchmark::State& state) {
  const bool first = state.range(0) == 1;
  const std::string db = RecordsDatabase(0);  // what a first start leaves
  double peerSeconds = 0;
  double gtkSeconds = 0;
  for (auto _ : state) {
    const test::ProgramFolder folder;  // program, engine, package
    if (!first) std::filesystem::copy_file(db, folder.dbPath());
    const std::string log = folder.path("probe-start.log");
    const Clock::time_point start = Clock::now();
    const int pid = folder.Start(test::Steps({}), Json::Value(), "start");
    Clock::time_point seen;
    const bool answered =
        WaitForFile(pid, folder.path(), log, AnsweredRequest, start + std::chrono::seconds(30), seen);
    const test::ProgramRun run = folder.Wait(pid, "start", 30);
    if (!answered || run.exitCode != 0 || !run.boxes.empty()) {
      state.SkipWithError(("the program did not start: " + run.err.substr(0, 300)).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
    peerSeconds += KeyDerivationSeconds(db);
    const double gtk = GtkStartSeconds(folder.path());
    if (gtk < 0) {
      state.SkipWithError("GTK's own start did not reach its main loop");
      return;
    }
    gtkSeconds += gtk;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["peer_ms"] = 1000 * peerSeconds / iterations;
  state.counters["gtk_ms"] = 1000 * gtkSeconds / iterations;
}

}  // namespace
}  // namespace vorlix::bench

using namespace vorlix::bench;

BENCHMARK(BM_ProgramStart)->Arg(1)->Arg(0)->Iterations(1)->Repetitions(10)->UseManualTime()->Unit(benchmark::kMillisecond);
