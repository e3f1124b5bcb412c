// The Linux program with the WebKit engine against a bare WebKitGTK
// program (bench/webkit_peer.cpp) showing the same page files, the peer's
// from a folder as file:// addresses, ours from the package: the start
// from exec to the page's first frame on the X screen, the memory of all
// the processes three seconds later, and a bound function's round trip
// timed in the page.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/process_tree.h"
#include "tests/support/temp_dir.h"
#include "tests/support/webkit_program.h"

namespace vorlix::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The page fills the window with its background from its style sheet (the
// page's first frame) and, in its first animation frame after the load
// event, turns a box in the corner another colour. Both are looked for on
// the screen, where the window's top-left corner is (no window manager).
constexpr std::uint32_t kBackground = 0x2a7f62;
constexpr std::uint32_t kAfterLoad = 0xd9822b;
constexpr int kBackgroundX = 300, kBackgroundY = 450;
constexpr int kAfterLoadX = 60, kAfterLoadY = 60;

std::string PageText() {
  std::string text;
  for (int line = 0; line < 200; ++line)
    text += "<p>第" + std::to_string(line) + "行 练习数字 0123456789 票据金额 ¥" + std::to_string(line * 37) +
            ".50</p>\n";
  return text;
}

std::map<std::string, std::string> PageFiles(bool calls) {
  std::map<std::string, std::string> files = {
      {"tools.html",
       "<!DOCTYPE html><html><head><meta charset='utf-8'><title>bench</title>"
       "<link rel='stylesheet' href='css/page.css'><script src='js/page.js'></script>" +
           std::string(calls ? "<script src='js/calls.js'></script>" : "") +
           "</head><body><div id='after-load'></div><main>" + PageText() + "</main></body></html>"},
      {"css/page.css",
       "html, body { margin: 0; height: 100%; background: #2a7f62; color: #fff; font: 16px sans-serif; }\n"
       "#after-load { position: fixed; left: 0; top: 0; width: 120px; height: 120px; }\n"
       "#after-load.shown { background: #d9822b; }\n"
       "main { margin-left: 640px; padding: 8px; }\n"},
      {"js/page.js",
       // The page's first script: its time, the document's, and the time
       // from the navigation's start to it, mostly the serving of the
       // document, its style sheet and this script (WebKit times no file://
       // resources one by one). Reported once the box shows, through the
       // database in ours, the title in the peer's.
       "var firstScript = Date.now(), served = performance.now(), contentLoaded = 0;\n"
       "document.addEventListener('DOMContentLoaded', function () { contentLoaded = Date.now(); });\n"
       "function reportStart() {\n"
       "  var text = firstScript + ' ' + contentLoaded + ' ' + served;\n"
       "  if (window.jsTableInsert) jsTableInsert('records', JSON.stringify({typedesc: 'start', errstr: text}));\n"
       "  else document.title = 'start ' + text;\n"
       "}\n"
       "window.addEventListener('load', function () {\n"
       "  requestAnimationFrame(function () {\n"
       "    document.getElementById('after-load').className = 'shown';\n"
       "    setTimeout(reportStart, 50);\n"
       "    if (window.afterFirstFrame) setTimeout(window.afterFirstFrame, 500);\n"
       "  });\n"
       "});\n"}};
  if (calls) {
    // Batches of calls timed with the page's clock, whose steps are coarse:
    // each batch's mean, and the median of the batches.
    files["js/calls.js"] =
        "window.afterFirstFrame = function () {\n"
        "  var perCall = [];\n"
        "  for (var batch = 0; batch < 20; ++batch) {\n"
        "    var start = performance.now();\n"
        "    for (var i = 0; i < 500; ++i) jsSetJson('{\"a\":1}');\n"
        "    perCall.push((performance.now() - start) * 1000 / 500);\n"
        "  }\n"
        "  perCall.sort(function (a, b) { return a - b; });\n"
        "  jsTableInsert('records', JSON.stringify({typedesc: 'calls', errstr: String(perCall[10])}));\n"
        "};\n";
  }
  return files;
}

class Screen {
 public:
  Screen() : display_(XOpenDisplay(nullptr)) {}
  ~Screen() {
    if (display_) XCloseDisplay(display_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  bool ok() const { return display_ != nullptr; }

  std::uint32_t Pixel(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const std::uint32_t pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xffffffu;
    XDestroyImage(image);
    return pixel;
  }

 private:
  Display* display_;
};

struct StartRun {
  bool ok = false;
  std::string error;
  double firstScriptMs = 0;     // the page's own clock, from exec
  double contentLoadedMs = 0;   // DOMContentLoaded, from exec
  double servingMs = 0;         // the navigation's start to the first script
  double firstFrameMs = 0;
  double afterLoadMs = 0;
  std::vector<ProcessMemory> processes;  // three seconds after the first frame
  long PssKb() const {
    long total = 0;
    for (const ProcessMemory& process : processes) total += process.pssKb;
    return total;
  }
};

// A program to start: `start` gives its pid, `end` asks it to end and
// waits, `report` gives the last start report of its page ("first-script
// content-loaded serving", empty when none).
struct Starter {
  std::function<int()> start;
  std::function<void(int pid)> end;
  std::function<std::string()> report;
};

StartRun MeasureStart(Screen& screen, const Starter& starter, bool memory) {
  StartRun run;
  // The last run's window must be gone, or its frame would be taken for this one's.
  for (int wait = 0; wait < 500 && screen.Pixel(kBackgroundX, kBackgroundY) == kBackground; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const double startEpochMs =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  const Clock::time_point start = Clock::now();
  const int pid = starter.start();
  if (pid <= 0) {
    run.error = "the program did not start";
    return run;
  }
  Clock::time_point firstFrame{}, afterLoad{};
  const Clock::time_point deadline = start + std::chrono::seconds(30);
  while ((firstFrame == Clock::time_point{} || afterLoad == Clock::time_point{}) && Clock::now() < deadline) {
    if (firstFrame == Clock::time_point{} && screen.Pixel(kBackgroundX, kBackgroundY) == kBackground)
      firstFrame = Clock::now();
    if (afterLoad == Clock::time_point{} && screen.Pixel(kAfterLoadX, kAfterLoadY) == kAfterLoad) {
      afterLoad = Clock::now();
      if (firstFrame == Clock::time_point{}) firstFrame = afterLoad;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (afterLoad == Clock::time_point{}) {
    run.error = "the page did not show within 30 s";
  } else {
    run.ok = true;
    run.firstFrameMs = std::chrono::duration<double, std::milli>(firstFrame - start).count();
    run.afterLoadMs = std::chrono::duration<double, std::milli>(afterLoad - start).count();
    if (memory) {
      std::this_thread::sleep_until(firstFrame + std::chrono::seconds(3));
      run.processes = ProcessTree(pid);
    } else {
      std::this_thread::sleep_until(afterLoad + std::chrono::milliseconds(400));  // its report
    }
  }
  const std::vector<ProcessMemory> tree = ProcessTree(pid);
  starter.end(pid);
  // Its web and network processes end after it: wait for them too.
  for (int wait = 0; wait < 500 && !AllEnded(tree); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (run.ok) {
    std::istringstream report(starter.report());
    double firstScript = 0, contentLoaded = 0;
    if (report >> firstScript >> contentLoaded >> run.servingMs && firstScript > startEpochMs) {
      run.firstScriptMs = firstScript - startEpochMs;
      run.contentLoadedMs = contentLoaded - startEpochMs;
    } else {
      run.ok = false;
      run.error = "the page did not report its start";
    }
  }
  return run;
}

// The environment both programs start in: their own folders, no desktop services.
void SetBenchEnvironment(const std::string& home) {
  for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
    const std::string folder = home + "/" + name;
    fs::create_directories(folder);
    setenv(name, folder.c_str(), 1);
  }
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
}

int StartPeer(const std::string& folder, const std::string& runtime) {
  test::ProgramLaunch launch;
  launch.argv = {VORLIX_WEBKIT_PEER, folder};
  launch.folder = runtime;
  launch.stdoutPath = runtime + "/stdout";
  return test::LaunchProgram(launch);
}

// The text after the last line beginning with `prefix`.
std::string LastReport(const std::string& lines, const std::string& prefix) {
  std::istringstream in(lines);
  std::string found;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
  }
  return found;
}

void EndPeer(int pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// PSS of the processes of one kind, in MiB: the host (the first), WebKit's
// web processes and its network process.
double PssMib(const StartRun& run, const std::string& kind) {
  long kb = 0;
  for (std::size_t at = 0; at < run.processes.size(); ++at) {
    const std::string& command = run.processes[at].command;
    const bool isKind = kind == "host" ? at == 0
                        : kind == "web" ? command.rfind("WebKitWebProces", 0) == 0
                                        : command.rfind("WebKitNetworkPr", 0) == 0;
    if (isKind) kb += run.processes[at].pssKb;
  }
  return static_cast<double>(kb) / 1024.0;
}

// Alternating runs of ours and the peer's, after one unmeasured start of
// each (ours makes its database and both their caches then); the memory in
// the first pairs only, which wait their three seconds. Repeated five
// times: the report gives each figure's median over the repetitions and
// their spread.
constexpr int kMemoryPairs = 3;
void BM_WebkitStart(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const test::TempDir home;
  SetBenchEnvironment(home.path().string());
  test::WebkitProgram ours(PageFiles(false));
  const test::TempDir peerFolder;
  for (const auto& [name, bytes] : PageFiles(false)) {
    fs::create_directories(fs::path(peerFolder.file("source/" + name)).parent_path());
    test::WriteFileBytes(peerFolder.file("source/" + name), bytes);
  }
  const test::TempDir peerRuntime;
  const Starter oursStarter{[&] {
                              ours.Start();
                              return ours.pid();
                            },
                            [&](int pid) {
                              kill(pid, SIGTERM);
                              ours.WaitForExit();
                            },
                            [&] {
                              std::string found;
                              for (const test::Record& record : ours.Records()) {
                                if (record.typedesc == "start") found = record.errstr;
                              }
                              return found;
                            }};
  const Starter peerStarter{[&] { return StartPeer(peerFolder.path().string(), peerRuntime.path().string()); },
                            EndPeer,
                            [&] { return LastReport(test::ReadIfThere(peerRuntime.file("stdout")), "start "); }};
  Screen screen;
  if (!screen.ok()) {
    state.SkipWithError("no X display");
    return;
  }
  std::vector<StartRun> oursRuns, peerRuns, oursMemory, peerMemory;
  for (auto _ : state) {
    for (int run = -1; run < pairs; ++run) {
      const bool memory = run < kMemoryPairs;
      StartRun a = MeasureStart(screen, oursStarter, memory);
      StartRun b = MeasureStart(screen, peerStarter, memory);
      if (!a.ok || !b.ok) {
        state.SkipWithError(((a.ok ? "the peer: " + b.error : "ours: " + a.error) + " " + ours.Stderr().substr(0, 200)).c_str());
        return;
      }
      if (run >= 0) {
        oursRuns.push_back(a);
        peerRuns.push_back(b);
        if (memory) {
          oursMemory.push_back(a);
          peerMemory.push_back(b);
        }
      }
    }
    std::vector<double> oursFrame;
    for (const StartRun& run : oursRuns) oursFrame.push_back(run.firstFrameMs);
    state.SetIterationTime(Median(oursFrame) / 1000);
  }
  const auto median = [](const std::vector<StartRun>& runs, const std::function<double(const StartRun&)>& of) {
    std::vector<double> values;
    for (const StartRun& run : runs) values.push_back(of(run));
    return Median(values);
  };
  for (const auto& [prefix, runs, memory] : {std::tuple{"ours_", &oursRuns, &oursMemory},
                                              std::tuple{"peer_", &peerRuns, &peerMemory}}) {
    const std::string p = prefix;
    state.counters[p + "script_ms"] = median(*runs, [](const StartRun& r) { return r.firstScriptMs; });
    state.counters[p + "dcl_ms"] = median(*runs, [](const StartRun& r) { return r.contentLoadedMs; });
    state.counters[p + "serving_ms"] = median(*runs, [](const StartRun& r) { return r.servingMs; });
    state.counters[p + "frame_ms"] = median(*runs, [](const StartRun& r) { return r.firstFrameMs; });
    state.counters[p + "load_ms"] = median(*runs, [](const StartRun& r) { return r.afterLoadMs; });
    state.counters[p + "pss_mib"] = median(*memory, [](const StartRun& r) { return static_cast<double>(r.PssKb()) / 1024.0; });
    for (const char* kind : {"host", "web", "network"})
      state.counters[p + kind + "_mib"] = median(*memory, [&](const StartRun& r) { return PssMib(r, kind); });
    state.counters[p + "processes"] =
        median(*memory, [](const StartRun& r) { return static_cast<double>(r.processes.size()); });
  }
}

// The median of three runs of the calls page.
void BM_WebkitCall(benchmark::State& state) {
  const test::TempDir home;
  SetBenchEnvironment(home.path().string());
  test::WebkitProgram program(PageFiles(true));
  std::vector<double> perCall;
  for (auto _ : state) {
    for (int run = 0; run < 3; ++run) {
      fs::remove(program.path("userdata.db"));
      program.Start();
      const bool measured = program.WaitForRecord("calls");
      double us = 0;
      for (const test::Record& record : program.Records()) {
        if (record.typedesc == "calls") us = std::atof(record.errstr.c_str());
      }
      kill(program.pid(), SIGTERM);
      program.WaitForExit();
      if (!measured || us <= 0) {
        const std::string err = program.Stderr();
        state.SkipWithError(("the calls page did not report: " + err.substr(err.size() > 300 ? err.size() - 300 : 0)).c_str());
        return;
      }
      perCall.push_back(us);
    }
    state.SetIterationTime(Median(perCall) / 1e6);
  }
  state.counters["call_us"] = Median(perCall);
}

}  // namespace
}  // namespace vorlix::bench

using namespace vorlix::bench;

BENCHMARK(BM_WebkitStart)->Arg(7)->Repetitions(5)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebkitCall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
