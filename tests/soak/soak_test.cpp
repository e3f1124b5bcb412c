// The built program through a long run of a page's calls: every result
// stays right, the resident memory stays flat, and a leak checker finds
// nothing. VORLIX_SOAK_CALLS and VORLIX_SOAK_LEAK_CALLS set the lengths;
// scripts/soak.sh runs 100,000 calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/program_harness.h"
#include "tests/soak/process_memory.h"
#include "tests/soak/soak_mix.h"
#include "tests/support/temp_dir.h"

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;

// The clean mix leaves the resident size where it was after the warm-up, to
// the page. A leak first fills the free gaps the heap still holds (about
// 100 KiB here), then grows the resident size by what it loses: over this
// bound in the default run at about 40 bytes a call, in the 100,000 calls
// of scripts/soak.sh at about 4. The leak checker finds any lost block.
constexpr long kAllowedGrowthKb = 256;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' allocator holds freed blocks back (its quarantine), so the
// resident size grows by design; LeakSanitizer checks at the program's exit.
constexpr bool kResidentSizeTells = false;
constexpr char kLeakChecker[] = "LeakSanitizer";

// "" once the program will run under the checker, else why it cannot.
std::string ArmLeakChecker(ProgramFolder& folder, const TempDir& reports) {
  folder.SetEnvironment("ASAN_OPTIONS", "detect_leaks=1:log_path=" + reports.file("lsan"));
  return "";
}

// "" when the checker reported nothing, else its reports.
std::string LeakFindings(const TempDir& reports) {
  std::string found;
  for (const auto& entry : fs::directory_iterator(reports.path())) found += ReadFileBytes(entry.path().string());
  return found;
}

// The checker's figures, for the record: it writes a report only on a find.
std::string LeakSummary(const TempDir& reports) { return LeakFindings(reports).empty() ? "no report" : "a report"; }
#else
constexpr bool kResidentSizeTells = true;
constexpr char kLeakChecker[] = "valgrind";

std::string ArmLeakChecker(ProgramFolder& folder, const TempDir& reports) {
  if (!fs::exists(VORLIX_VALGRIND)) return "valgrind is missing: bash scripts/setup.sh installs it";
  folder.RunThrough({VORLIX_VALGRIND, "--leak-check=full", "--show-leak-kinds=definite",
                     "--errors-for-leak-kinds=definite", "--error-exitcode=99", "--num-callers=40",
                     "--suppressions=" VORLIX_VALGRIND_SUPPRESSIONS, "--log-file=" + reports.file("valgrind.txt")});
  // GLib's own allocators out of the way, as its documentation advises.
  folder.SetEnvironment("G_SLICE", "always-malloc");
  folder.SetEnvironment("G_DEBUG", "gc-friendly");
  return "";
}

std::string LeakFindings(const TempDir& reports) {
  const std::string report = ReadFileBytes(reports.file("valgrind.txt"));
  if (report.find("ERROR SUMMARY: 0 errors") != std::string::npos) return "";
  return report.empty() ? "no report" : report.substr(0, 30000);
}

// The leak summary's and the error summary's lines, without the pid.
std::string LeakSummary(const TempDir& reports) {
  std::istringstream report(ReadFileBytes(reports.file("valgrind.txt")));
  std::string summary;
  for (std::string line; std::getline(report, line);) {
    // The error summary first: its line also holds "suppressed:".
    for (const char* figure : {"ERROR SUMMARY:", "in use at exit:", "definitely lost:", "indirectly lost:",
                               "possibly lost:", "still reachable:", "suppressed:"}) {
      const std::size_t at = line.find(figure);
      if (at != std::string::npos) {
        summary += "\n  " + line.substr(at);
        break;
      }
    }
  }
  return summary;
}
#endif

// The number in `name`, or `fallback` when unset; 0 when it is not one.
std::size_t CallsFromEnvironment(const char* name, std::size_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const unsigned long long calls = std::strtoull(text, &end, 10);
  return *end == '\0' ? static_cast<std::size_t>(calls) : 0;
}

double MiB(long kb) { return static_cast<double>(kb) / 1024.0; }

struct SoakRun {
  SoakScenario scenario;
  ProgramRun run;
  std::vector<MemorySample> samples;
  double seconds = 0;
  std::uintmax_t scenarioBytes = 0;
};

SoakRun RunSoak(const ProgramFolder& folder, std::size_t calls, const std::string& exportPath, int timeoutSeconds) {
  SoakRun soak;
  soak.scenario = MakeSoakScenario(calls, exportPath);
  const auto start = std::chrono::steady_clock::now();
  const int pid = folder.Start(soak.scenario.steps, Json::Value(), "soak");
  soak.scenarioBytes = fs::file_size(folder.ScenarioPath("soak"));
  MemorySampler sampler(pid, folder.LogPath("soak"));
  soak.run = folder.Wait(pid, "soak", timeoutSeconds);
  soak.samples = sampler.Stop();
  soak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("soak: %zu calls and %zu requests in %.1f s from start to end, %.0f calls a second "
              "(scenario %.1f MiB, %zu exports)\n",
              soak.scenario.calls, soak.scenario.requests, soak.seconds,
              static_cast<double>(soak.scenario.calls) / soak.seconds,
              static_cast<double>(soak.scenarioBytes) / (1 << 20), soak.scenario.exports);
  return soak;
}

// The run ended by itself, every step gave what the model says, and the last
// export holds the rows there were then.
void ExpectCompleted(const SoakRun& soak, const std::string& exportPath) {
  const ProgramRun& run = soak.run;
  ASSERT_FALSE(run.timedOut) << run.err.substr(0, 2000);
  EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
  EXPECT_TRUE(run.boxes.empty()) << run.boxes.front().text;
  EXPECT_TRUE(run.Events("scenario_error").empty()) << CompactJson(run.Events("scenario_error").front());
  EXPECT_EQ(run.Events("done").size(), 1u);
  std::string faults;
  for (const std::string& fault : CheckSoakLog(soak.scenario, run.log)) faults += fault + "\n";
  EXPECT_TRUE(faults.empty()) << faults;
  const std::string csv = ReadFileBytes(exportPath);
  EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), 1 + soak.scenario.exportedRows);
}

TEST(Soak, ResidentMemoryStaysFlatOverTheCalls) {
  if (!kResidentSizeTells) GTEST_SKIP() << "the sanitizers' allocator keeps freed memory: resident size tells nothing";
  const std::size_t calls = CallsFromEnvironment("VORLIX_SOAK_CALLS", 10000);
  ASSERT_GE(calls, 1000u) << "VORLIX_SOAK_CALLS: a number of calls, at least 1000";
  ProgramFolder folder;
  TempDir exports;
  // A guard against a hung run, not a speed goal.
  const int timeout = 120 + static_cast<int>(calls / 100);
  const SoakRun soak = RunSoak(folder, calls, exports.file("history.csv"), timeout);
  ExpectCompleted(soak, exports.file("history.csv"));

  // Measured after the first tenth: the history has its full length by
  // then, and every kind of call and request has run.
  const MemoryGrowth growth = GrowthAfter(soak.samples, calls / 10, calls);
  ASSERT_TRUE(growth.measured) << soak.samples.size() << " samples, the last at "
                               << (soak.samples.empty() ? 0 : soak.samples.back().calls) << " calls";
  std::printf("soak: resident %.1f MiB at %zu calls, at most %.1f MiB (at %zu calls), %.1f MiB at %zu calls: "
              "%+ld KiB, %.2f bytes a call (allowed %ld KiB)\n",
              MiB(growth.baseline.residentKb), growth.baseline.calls, MiB(growth.highest.residentKb),
              growth.highest.calls, MiB(growth.last.residentKb), growth.last.calls, growth.growthKb,
              growth.bytesPerCall, kAllowedGrowthKb);
  std::printf("soak: anonymous %.1f MiB then %.1f MiB: %+ld KiB; peak resident %.1f MiB (while the scenario was read)\n",
              MiB(growth.baseline.anonymousKb), MiB(growth.last.anonymousKb), growth.anonymousGrowthKb,
              MiB(growth.last.peakKb));
  EXPECT_LE(growth.growthKb, kAllowedGrowthKb);
}

TEST(Soak, LeakCheckerFindsNothingOnAShorterRun) {
  const std::size_t calls = CallsFromEnvironment("VORLIX_SOAK_LEAK_CALLS", 2000);
  ASSERT_GT(calls, 0u) << "VORLIX_SOAK_LEAK_CALLS: a number of calls";
  ProgramFolder folder;
  TempDir exports;
  TempDir reports;
  ASSERT_EQ(ArmLeakChecker(folder, reports), "");
  const SoakRun soak = RunSoak(folder, calls, exports.file("history.csv"), 900);
  ExpectCompleted(soak, exports.file("history.csv"));
  EXPECT_EQ(LeakFindings(reports), "") << kLeakChecker;
  std::printf("soak: %s: %s\n", kLeakChecker, LeakSummary(reports).c_str());
}

}  // namespace
}  // namespace vorlix::test
