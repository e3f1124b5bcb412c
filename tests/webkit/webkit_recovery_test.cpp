// The program with the WebKit engine when its own processes end: the web
// process killed (the page comes back and the drills go on into the same
// database), killed again and again (a page of the engine's own, Enter
// brings the application back; that page's own process killed, a back-off
// or Enter brings it back), the network process killed, and the
// program itself ended by a signal (exit code 0, its processes gone,
// nothing lost).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/webkit_program.h"

namespace vorlix::test {
namespace {

const char kTitle[] = "沃利克斯数字键练习工具";
const char kWebProcess[] = "WebKitWebProcess";
const char kNetworkProcess[] = "WebKitNetworkProcess";
// The engine's first two waits before the page comes back when even its
// error page's process ends (kBackOffSeconds in engines/webkit/back_off.h).
constexpr int kFirstBackOffSeconds = 5;
constexpr int kSecondBackOffSeconds = 30;

// Every load of the page stores "loaded-N" (N counting the loads); a drill
// typed and ended with Enter stores "drill-<digits>", and also reads a file
// the package does not hold (from the disk, through WebKit's network
// process), stored as "disk-<digits>" with its text.
const char kDrillPage[] = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8"><title>drill</title></head>
<body style="margin:0;background:#fff"><p style="font:32px sans-serif">练习</p><input id="keys">
<script>
function record(name, value) { jsTableInsert('records', JSON.stringify({typedesc: name, errstr: value})); }
record('loaded-' + (jsTableCount('records', "typedesc like 'loaded-%'") + 1), '');
var keys = document.getElementById('keys');
keys.focus();
keys.addEventListener('keydown', function (e) {
  if (e.key !== 'Enter') return;
  var digits = keys.value;
  keys.value = '';
  record('drill-' + digits, digits);
  var request = new XMLHttpRequest();
  request.onload = function () { record('disk-' + digits, request.responseText); };
  request.onerror = function () { record('disk-' + digits, 'failed'); };
  request.open('GET', 'disk.txt?' + digits);  // not from the memory cache
  request.send();
});
</script></body></html>)HTML";

std::map<std::string, std::string> DrillFiles() { return {{"tools.html", kDrillPage}}; }

class Recovery : public ::testing::Test {
 protected:
  Recovery() : program_(DrillFiles()) {
    std::filesystem::create_directories(program_.path("source"));
    WriteFileBytes(program_.path("source/disk.txt"), "from the disk");
  }

  void StartProgram() {
    program_.Start();
    window_ = program_.WaitForWindow(kTitle);
    ASSERT_NE(window_, 0u) << program_.Stderr();
    ASSERT_TRUE(program_.WaitForRecord("loaded-1")) << program_.Stderr();
  }

  // Types digits and Enter into the page; true once its row is stored.
  bool Drill(const std::string& digits) {
    RunCommand("xdotool windowfocus --sync " + std::to_string(window_) + " type --delay 20 " + digits);
    RunCommand("xdotool windowfocus --sync " + std::to_string(window_) + " key Return");
    return program_.WaitForRecord("drill-" + digits);
  }

  std::map<std::string, std::string> Rows() const {
    std::map<std::string, std::string> rows;
    for (const Record& record : program_.Records()) rows[record.typedesc] = record.errstr;
    return rows;
  }

  // Kills the web process that serves this program's page; its pid.
  int KillWebProcess(int old = 0) {
    const int web = program_.WaitForNewChild(kWebProcess, old);
    if (web > 0) kill(web, SIGKILL);
    return web;
  }

  // Three ends within a minute: two reloads, then the error page. Each
  // process is killed once its page is up: one killed while WebKit still
  // waits for it to report its pid ends the program inside WebKit's
  // launcher. `web` is the last one killed.
  void EndThreeTimes(int& web) {
    for (int end = 0; end < 3; ++end) {
      web = KillWebProcess(web);
      ASSERT_GT(web, 0) << "end " << end;
      if (end < 2) {
        ASSERT_TRUE(program_.WaitForRecord("loaded-" + std::to_string(end + 2))) << program_.Stderr();
      }
    }
  }

  // Lines of standard error that start with `prefix`.
  std::size_t ErrorLines(const std::string& prefix) const {
    std::istringstream lines(program_.Stderr());
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

  // Waits until standard error holds a line that starts with `prefix`.
  bool WaitForErrorLine(const std::string& prefix) const {
    for (int attempt = 0; attempt < 600; ++attempt) {
      if (ErrorLines(prefix) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Waits until the error page is on the screen; false when it never is.
  bool WaitForErrorPage() {
    std::size_t red = 0;
    for (int attempt = 0; attempt < 100 && red < 500; ++attempt) {
      RunCommand("xdotool windowraise " + std::to_string(window_));
      red = ErrorPageRed();
      if (red < 500) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return red >= 500;
  }

  std::size_t Loads() const {
    std::size_t n = 0;
    for (const auto& [name, value] : Rows()) n += name.rfind("loaded-", 0) == 0;
    return n;
  }

  // Pixels of the window in the error page's own red.
  std::size_t ErrorPageRed() const {
    const WindowGeometry geometry = program_.Geometry(window_);
    const Screenshot shot = TakeScreenshot(program_.path());
    std::size_t red = 0;
    for (int y = geometry.y; y < geometry.y + geometry.height; ++y) {
      for (int x = geometry.x; x < geometry.x + geometry.width; ++x) red += shot.Pixel(x, y) == 0xc0392b;
    }
    return red;
  }

  WebkitProgram program_;
  unsigned long window_ = 0;
};

TEST_F(Recovery, AKilledWebProcessBringsThePageBackWithEveryRow) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(Drill("123")) << program_.Stderr();

  const int killed = KillWebProcess();
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(program_.WaitForRecord("loaded-2")) << program_.Stderr();
  EXPECT_NE(program_.WaitForNewChild(kWebProcess, killed), 0);
  // One line says why, and which page came back.
  EXPECT_EQ(ErrorLines("webview: the web process"), 1u) << program_.Stderr();
  EXPECT_EQ(ErrorLines("webview: the web process crashed: reloading file://" + program_.path("source/tools.html")),
            1u)
      << program_.Stderr();

  // The next calls work, into the same database, which kept its rows.
  ASSERT_TRUE(Drill("456")) << program_.Stderr();
  ASSERT_TRUE(program_.WaitForRecord("disk-456"));
  const std::map<std::string, std::string> rows = Rows();
  EXPECT_EQ(rows.count("drill-123"), 1u);
  EXPECT_EQ(rows.count("loaded-1"), 1u);
  EXPECT_EQ(rows.at("drill-456"), "456");
  EXPECT_EQ(rows.at("disk-456"), "from the disk");

  ASSERT_TRUE(WebkitProgram::RequestClose(window_));
  EXPECT_EQ(program_.WaitForExit(), 0);
}

TEST_F(Recovery, AKilledNetworkProcessIsStartedAgainForTheNextLoad) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(Drill("12")) << program_.Stderr();
  ASSERT_TRUE(program_.WaitForRecord("disk-12"));

  const int network = program_.WaitForNewChild(kNetworkProcess);
  ASSERT_GT(network, 0);
  kill(network, SIGKILL);
  // The page goes on; a file from the disk needs a network process again.
  ASSERT_TRUE(Drill("34")) << program_.Stderr();
  ASSERT_TRUE(program_.WaitForRecord("disk-34")) << program_.Stderr();
  EXPECT_EQ(Rows()["disk-34"], "from the disk");
  EXPECT_NE(program_.WaitForNewChild(kNetworkProcess, network), 0);
  // And a reload, which the web process's end brings, works with it.
  ASSERT_GT(KillWebProcess(), 0);
  ASSERT_TRUE(program_.WaitForRecord("loaded-2")) << program_.Stderr();
  ASSERT_TRUE(Drill("56")) << program_.Stderr();

  ASSERT_TRUE(WebkitProgram::RequestClose(window_));
  EXPECT_EQ(program_.WaitForExit(), 0);
}

TEST_F(Recovery, ACrashLoopEndsAtTheErrorPageAndEnterBringsTheApplicationBack) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(Drill("789")) << program_.Stderr();

  int web = 0;
  ASSERT_NO_FATAL_FAILURE(EndThreeTimes(web));
  EXPECT_EQ(ErrorLines("webview: the web process crashed: reloading"), 2u) << program_.Stderr();
  EXPECT_TRUE(WaitForErrorPage()) << program_.Stderr();
  EXPECT_EQ(ErrorLines("webview: the web process crashed, 3 times within a minute: showing the error page"), 1u)
      << program_.Stderr();
  // The error page stays: nothing is reloaded behind it.
  const std::size_t loads = Loads();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(Loads(), loads);

  RunCommand("xdotool windowfocus --sync " + std::to_string(window_) + " key Return");
  ASSERT_TRUE(program_.WaitForRecord("loaded-" + std::to_string(loads + 1))) << program_.Stderr();
  ASSERT_TRUE(Drill("1011")) << program_.Stderr();
  EXPECT_EQ(Rows().count("drill-789"), 1u);
  EXPECT_LT(ErrorPageRed(), 500u);

  ASSERT_TRUE(WebkitProgram::RequestClose(window_));
  EXPECT_EQ(program_.WaitForExit(), 0);
}

TEST_F(Recovery, TheErrorPagesOwnEndIsMetByABackOffAndByEnter) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  int web = 0;
  ASSERT_NO_FATAL_FAILURE(EndThreeTimes(web));
  ASSERT_TRUE(WaitForErrorPage()) << program_.Stderr();

  // The fourth end, the error page's own: the application after the first
  // wait of the back-off.
  web = KillWebProcess(web);
  ASSERT_GT(web, 0);
  ASSERT_TRUE(program_.WaitForRecord("loaded-4")) << program_.Stderr();
  EXPECT_EQ(ErrorLines("webview: the web process crashed on the error page: loading the page again in " +
                       std::to_string(kFirstBackOffSeconds) + " s, or on Enter"),
            1u)
      << program_.Stderr();

  // Still within the minute: the next end shows the error page again, and
  // its own end waits the second, longer step, which Enter cuts short
  // (taken by the window, with no page to take it).
  web = KillWebProcess(web);
  ASSERT_GT(web, 0);
  ASSERT_TRUE(WaitForErrorPage()) << program_.Stderr();
  web = KillWebProcess(web);
  ASSERT_GT(web, 0);
  const auto killed = std::chrono::steady_clock::now();
  // Enter before the engine has met the end would be the error page's.
  ASSERT_TRUE(WaitForErrorLine("webview: the web process crashed on the error page: loading the page again in " +
                               std::to_string(kSecondBackOffSeconds) + " s, or on Enter"))
      << program_.Stderr();
  RunCommand("xdotool windowfocus --sync " + std::to_string(window_) + " key Return");
  ASSERT_TRUE(program_.WaitForRecord("loaded-5")) << program_.Stderr();
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(kSecondBackOffSeconds));
  ASSERT_TRUE(Drill("2468")) << program_.Stderr();

  ASSERT_TRUE(WebkitProgram::RequestClose(window_));
  EXPECT_EQ(program_.WaitForExit(), 0);
}

TEST(EndingBySignal, EndsAsClosingTheWindowDoes) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    WebkitProgram program(DrillFiles());
    program.Start();
    const unsigned long window = program.WaitForWindow(kTitle);
    ASSERT_NE(window, 0u) << program.Stderr();
    ASSERT_TRUE(program.WaitForRecord("loaded-1")) << program.Stderr();
    RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " type --delay 20 42");
    RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " key Return");
    ASSERT_TRUE(program.WaitForRecord("drill-42")) << program.Stderr();
    std::vector<int> children = program.Children(kWebProcess);
    const std::vector<int> network = program.Children(kNetworkProcess);
    children.insert(children.end(), network.begin(), network.end());
    ASSERT_FALSE(children.empty());

    kill(program.pid(), signal);
    EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
    // WebKit's processes follow within a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool allGone = false;
    while (!allGone && std::chrono::steady_clock::now() < deadline) {
      allGone = true;
      for (const int child : children) allGone = allGone && ProcessGone(child);
      if (!allGone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(allGone);
    bool found = false;
    for (const Record& record : program.Records()) found = found || record.typedesc == "drill-42";
    EXPECT_TRUE(found);
  }
}

// The program started as `nohup` starts it (SIGHUP ignored), or as a shell
// starts a job in the background (SIGINT ignored): that signal leaves it
// running, and the page answers after it.
TEST(EndingBySignal, ASignalIgnoredAtTheStartStaysIgnored) {
  for (const int signal : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    WebkitProgram program(DrillFiles());
    {
      // Inherited through fork and exec, as from the starting shell.
      struct sigaction ignore {};
      struct sigaction before {};
      ignore.sa_handler = SIG_IGN;
      sigaction(signal, &ignore, &before);
      program.Start();
      sigaction(signal, &before, nullptr);
    }
    const unsigned long window = program.WaitForWindow(kTitle);
    ASSERT_NE(window, 0u) << program.Stderr();
    ASSERT_TRUE(program.WaitForRecord("loaded-1")) << program.Stderr();

    kill(program.pid(), signal);
    RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " type --delay 20 77");
    RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " key Return");
    ASSERT_TRUE(program.WaitForRecord("drill-77")) << program.Stderr();
    // SIGTERM, not ignored, still ends it as before.
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
  }
}

// Before the main loop runs, a start-up message box has a loop of its own:
// the signal ends the program there too, with exit code 0.
TEST(EndingBySignal, EndsDuringAStartUpMessageBox) {
  WebkitProgram program(DrillFiles());
  WriteFileBytes(program.path("userdata.db"), "not a database, and long enough to be read as one");
  program.Start();
  ASSERT_NE(program.WaitForWindow("警告"), 0u) << program.Stderr();
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
}

}  // namespace
}  // namespace vorlix::test
