// A run typed on the keypad in the real program (the packed page, WebKit)
// and killed at each change its save makes to the files, from the last
// Enter to the end: the preloaded recorder kills the program right after
// its n-th write, sync or removal once the test has armed it. After each
// kill the program starts again on that file, and the run is there whole
// (its record and every child row, agreeing with each other) or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/text_conversion.h"
#include "tests/powercut/disk_model.h"
#include "tests/powercut/power_cut.h"
#include "tests/support/sqlcipher_shell.h"
#include "tests/webapp/webapp_program.h"

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;
using powercut::Op;

// What a run of one kind types, and how its stored state is read.
struct SaveCase {
  const char* label;
  std::string typedesc;
  std::string setup;  // SQL before the first start's end
  // Types the run up to its last Enter, which the test presses itself.
  std::function<void(WebappProgram&, const Started&)> typeAllButTheLastEnter;
  // Every figure of the record and of its child rows that the typing alone
  // decides (not its times), and checks of the one against the other.
  std::string stateSql;
  // Whether the screen shows the run's end (its summary or result) or its
  // detail, not the run itself.
  std::function<bool(const Screenshot&, const WindowGeometry&)> ended;
  // What the last select of stateSql gives for a whole run.
  std::string agrees;
  // Whether its detail draws the result as the run's end did.
  bool detailLikeTheEnd = false;
};

bool Drilling(const Screenshot& shot, const WindowGeometry& window) { return CountColour(shot, window, kBlue) > 6000; }

// The journal's and the file's changes as "op name", in their order, from
// the arming on.
std::vector<std::string> ChangesOfTheSave(const std::string& tracePath) {
  std::map<std::uint32_t, std::string> names;
  std::vector<std::string> changes;
  bool armed = false;
  for (const powercut::Record& r : powercut::ReadTrace(tracePath)) {
    const std::string name = fs::path(r.path).filename().string();
    if (r.op == Op::Init || r.op == Op::Create) names[r.file] = name;
    if (r.op == Op::Armed) armed = true;
    if (!armed || r.op == Op::Init || r.op == Op::Mark || r.op == Op::Armed) continue;
    static const std::map<Op, const char*> kOps = {{Op::Create, "create"},     {Op::Write, "write"},
                                                   {Op::Truncate, "truncate"}, {Op::Rename, "rename"},
                                                   {Op::Unlink, "unlink"},     {Op::FileSync, "sync"},
                                                   {Op::FolderSync, "folder-sync"}};
    const bool byPath = r.op == Op::Unlink || r.op == Op::Rename || r.op == Op::FolderSync;
    changes.push_back(std::string(kOps.at(r.op)) + " " + (byPath ? name : names[r.file]));
  }
  return changes;
}

std::string State(const WebkitProgram& program, const SaveCase& c) {
  bool ok = false;
  const std::string state = RunSql(program, c.stateSql, &ok);
  EXPECT_TRUE(ok) << state;
  return state;
}

// The colours of the result's tiles, bars and marks (the saturated ones, in
// blocks of some size), pixel by pixel: the same run drawn twice at the same
// width has the same counts wherever it stands.
std::map<std::uint32_t, std::size_t> ResultColours(const Screenshot& shot, const WindowGeometry& window) {
  std::map<std::uint32_t, std::size_t> all;
  for (int y = window.y; y < window.y + window.height; ++y) {
    for (int x = window.x; x < window.x + window.width; ++x) ++all[shot.Pixel(x, y)];
  }
  std::map<std::uint32_t, std::size_t> result;
  for (const auto& [colour, n] : all) {
    const int r = colour >> 16, g = (colour >> 8) & 0xff, b = colour & 0xff;
    const int spread = std::max({r, g, b}) - std::min({r, g, b});
    // The header's accent stands on every screen; the best's text only on the summary.
    if (spread >= 40 && n >= 500 && colour != kBlue && colour != kBestText) result[colour] = n;
  }
  return result;
}

// The screen once its result's colours have stood for two looks (a chart
// may still be drawing when the screen has changed).
Screenshot Settled(WebkitProgram& program, const WindowGeometry& window) {
  Screenshot shot = TakeScreenshot(program.path());
  for (int look = 0; look < 50; ++look) {
    Screenshot next = TakeScreenshot(program.path());
    if (next.width > 0 && shot.width > 0 && ResultColours(next, window) == ResultColours(shot, window)) return next;
    shot = next;
  }
  return shot;
}

class SaveKill : public ::testing::Test {
 protected:
  void Run(const SaveCase& c);

  // Starts the program on the file as it was before the run, recording its
  // changes into `trace` and killed after the `killAfter`-th once armed
  // (never for 0), and types the run to its end.
  Started TypeTheRun(const SaveCase& c, const std::string& trace, const std::string& killAfter) {
    WriteFileBytes(program_.path("userdata.db"), pristine_);
    fs::remove(program_.path("userdata.db-journal"));
    fs::remove(arm_.file("armed"));
    const std::string folder = fs::path(program_.path("userdata.db")).parent_path().string();
    for (const auto& [name, value] : powercut::RecorderEnvironment(trace, {folder})) program_.SetEnvironment(name, value);
    program_.SetEnvironment("POWERCUT_ARM", arm_.file("armed"));
    program_.SetEnvironment("POWERCUT_KILL_AFTER", killAfter);
    const Started s = StartDrawn();
    if (s.id == 0) return s;
    c.typeAllButTheLastEnter(program_, s);
    RememberTheEngine();
    WriteFileBytes(arm_.file("armed"), "");
    PressKeys(s.id, KeypadKeys("\n"));
    return s;
  }

  // Started with its page drawn (the header's blue). A start now and then
  // shows a web view that is never drawn; that program is ended and the
  // start tried again, a few times at most.
  Started StartDrawn() {
    for (int attempt = 0; attempt < 4; ++attempt) {
      Started s = StartWithWindow(program_);
      if (s.id == 0) {
        // Told that another instance runs: the one ended a moment ago.
        ++undrawn_;
        if (program_.Running()) kill(program_.pid(), SIGKILL);
        program_.WaitForExit();
        continue;
      }
      engine_.clear();
      for (int look = 0; look < 100 && program_.Running(); ++look) {
        if (CountColour(TakeScreenshot(program_.path()), s.window, kBlue) > 1000) return s;
      }
      ++undrawn_;
      SaveScreenshot("save-kill-undrawn");
      RememberTheEngine();
      kill(program_.pid(), SIGKILL);
      program_.WaitForExit();
      WaitForTheEngineToEnd();
    }
    ADD_FAILURE() << "no start drew the page\n" << program_.Stderr();
    return {};
  }

  void RememberTheEngine() {
    engine_.clear();
    for (const char* command : {"WebKitWebProcess", "WebKitNetworkProcess"}) {
      for (const int child : program_.Children(command)) engine_.push_back(child);
    }
  }

  // The killed program's WebKit processes end once they find it gone;
  // until then they hold the engine's own files, which a new start waits for.
  void WaitForTheEngineToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const int child : engine_) {
      while (!ProcessGone(child) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!ProcessGone(child)) {
        ADD_FAILURE() << "WebKit process " << child << " outlived the program";
        kill(child, SIGKILL);
      }
    }
  }

  // The program started again on the file a kill left, without the
  // recorder; the stored state, then (when the run is there) its detail.
  std::string Restart(const SaveCase& c, const std::string& screen, Screenshot* detail = nullptr) {
    WaitForTheEngineToEnd();
    program_.SetEnvironment("LD_PRELOAD", "");
    program_.SetEnvironment("POWERCUT_TRACE", "");
    const Started s = StartDrawn();
    const std::string state = State(program_, c);
    if (s.id != 0 && state != absent_) {
      const Screenshot shot = ShowDetail(s, screen);
      if (detail) *detail = shot;
    }
    if (s.id != 0) {
      EXPECT_TRUE(WebkitProgram::RequestClose(s.id));
      EXPECT_EQ(program_.WaitForExit(), 0);
    }
    return state;
  }

  // History (4), its first row selected, then Enter: the run in full.
  Screenshot ShowDetail(const Started& s, const std::string& screen) {
    EXPECT_TRUE(WaitForScreen(program_, s.window, kKeypad.at('4'), [&](const Screenshot& shot) {
      return CountColour(shot, s.window, kSelected) > 2000;
    })) << screen;
    Screenshot detail;
    EXPECT_TRUE(WaitForScreen(program_, s.window, kKeypad.at('\n'), [&](const Screenshot& shot) {
      detail = shot;
      return CountColour(shot, s.window, kSelected) == 0 && c_ended_(shot, s.window);
    })) << screen;
    detail = Settled(program_, s.window);
    SaveScreenshot(screen);
    return detail;
  }

  WebappProgram program_;
  std::vector<int> engine_;  // the WebKit processes of the run in hand
  int undrawn_ = 0;          // starts that did not draw the page (tried again)
  TempDir arm_, traces_;
  std::string pristine_, absent_;
  std::function<bool(const Screenshot&, const WindowGeometry&)> c_ended_;
};

void SaveKill::Run(const SaveCase& c) {
  c_ended_ = c.ended;
  // The first start makes the file; the run starts from it every time.
  {
    const Started s = StartDrawn();
    ASSERT_NE(s.id, 0u);
    bool ok = false;
    RunSql(program_, c.setup, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WebkitProgram::RequestClose(s.id));
    ASSERT_EQ(program_.WaitForExit(), 0);
  }
  pristine_ = ReadFileBytes(program_.path("userdata.db"));
  absent_ = State(program_, c);
  const std::string folder = fs::path(program_.path("userdata.db")).parent_path().filename().string();

  // The whole save, recorded, and the run's end as the page shows it from
  // what it stored; the program killed once it has ended.
  const std::string label = c.label;
  const std::string trace = traces_.file("whole");
  Screenshot summary;
  WindowGeometry window;
  {
    const Started s = TypeTheRun(c, trace, "0");
    ASSERT_NE(s.id, 0u);
    window = s.window;
    ASSERT_TRUE(program_.WaitForRecord(c.typedesc)) << program_.Stderr();
    ASSERT_TRUE(WaitForScreen(program_, s.window, "", [&](const Screenshot& shot) {
      summary = shot;
      return c.ended(shot, s.window);
    }));
    summary = Settled(program_, s.window);
    SaveScreenshot(label + "-saved");
    kill(program_.pid(), SIGKILL);
    ASSERT_EQ(program_.WaitForExit(), 128 + SIGKILL);
  }
  const std::vector<std::string> save = ChangesOfTheSave(trace);
  std::string listed;
  for (const std::string& change : save) listed += change + "\n";
  // One commit: the journal made and removed once, the file written and
  // synced between, the folder synced last.
  const auto count = [&](const std::vector<std::string>& changes, const std::string& change) {
    return std::count(changes.begin(), changes.end(), change);
  };
  ASSERT_EQ(count(save, "unlink userdata.db-journal"), 1) << listed;
  ASSERT_GE(count(save, "sync userdata.db"), 1) << listed;
  ASSERT_EQ(save.front(), "create userdata.db-journal") << listed;
  ASSERT_EQ(save.back(), "folder-sync " + folder) << listed;
  Screenshot detail;
  const std::string whole = Restart(c, label + "-detail-whole", &detail);
  ASSERT_NE(whole, absent_);
  // The uncut run itself is whole: its record agrees with its rows.
  ASSERT_GE(whole.size(), c.agrees.size());
  ASSERT_EQ(whole.substr(whole.size() - c.agrees.size()), c.agrees) << whole;
  // The detail read back from the file shows what the end of the run
  // showed from the run itself.
  if (c.detailLikeTheEnd) {
    const auto shown = ResultColours(summary, window), again = ResultColours(detail, window);
    EXPECT_GE(shown.size(), 3u);
    EXPECT_EQ(shown, again);
  }
  std::printf("%s: the save's %zu changes\n%s", c.label, save.size(), listed.c_str());
  std::printf("%s: the run stored whole:\n%s", c.label, whole.c_str());

  // A kill after each change, and one right after the journal's removal
  // (the commit, whatever its place in that run). A run's save may write
  // pages more or fewer than the one recorded: the kills go on past its
  // length until a save ends before its kill point, and the run must then
  // be whole.
  int wholeAfter = 0, absentAfter = 0, kills = 0;
  bool endedFirst = false;
  const std::size_t points = 2 * save.size();
  for (std::size_t n = 0; n <= points && !endedFirst; ++n) {
    const std::string point = n == 0 ? "unlink" : std::to_string(n);
    SCOPED_TRACE("killed after change " + point + (n > 0 && n <= save.size() ? ": " + save[n - 1] : ""));
    const std::string cut = traces_.file("kill" + point);
    const Started s = TypeTheRun(c, cut, point);
    ASSERT_NE(s.id, 0u);
    for (int look = 0; look < 100 && program_.Running(); ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool killed = !program_.Running();
    if (!killed) kill(program_.pid(), SIGKILL);
    endedFirst = !killed;
    ASSERT_EQ(program_.WaitForExit(), 128 + SIGKILL) << program_.Stderr();
    // The kill fell inside the save: after n changes of it (or its commit),
    // the journal's removal at most the one before the last.
    const std::vector<std::string> made = ChangesOfTheSave(cut);
    ASSERT_FALSE(made.empty());
    ASSERT_EQ(made.front(), "create userdata.db-journal");
    const auto unlink = std::find(made.begin(), made.end(), "unlink userdata.db-journal");
    if (!killed) {
      ASSERT_LT(made.size(), n);
      ASSERT_EQ(made.back(), "folder-sync " + folder);
    } else if (n == 0) {
      ASSERT_EQ(made.back(), "unlink userdata.db-journal");
    } else {
      ++kills;
      ASSERT_EQ(made.size(), n);
      ASSERT_TRUE(unlink == made.end() || made.end() - unlink <= 2);
    }
    const std::string state = Restart(c, label + "-detail-after-" + point);
    if (state == whole) {
      ++wholeAfter;
    } else if (state == absent_) {
      ++absentAfter;
      EXPECT_TRUE(killed && unlink == made.end()) << "a committed save left nothing";
    } else {
      ADD_FAILURE() << "half a run:\n" << state << "whole:\n" << whole;
    }
  }
  EXPECT_TRUE(endedFirst) << "no save ended within " << points << " changes";
  std::printf("%s: %d kills at each change until a save ended first, and one at the commit: %d left the run "
              "whole, %d left no trace of it; %d starts tried again\n",
              c.label, kills, wholeAfter, absentAfter, undrawn_);
  RecordProperty("kills", kills + 1);
  RecordProperty("whole", wholeAfter);
  RecordProperty("absent", absentAfter);
}

// A custom-number drill of three rows: a 9 for 3 put right with
// BackSpace, an extra 3, a skipped 5.
TEST_F(SaveKill, DrillIsWholeOrAbsentAfterAKillAtEveryChangeOfItsSave) {
  SaveCase c;
  c.label = "drill";
  c.typedesc = NarrowFromUtf8("自定义数字");
  c.setup = "update configs set definenums='1230 456 789';\n";
  c.typeAllButTheLastEnter = [](WebappProgram& program, const Started& s) {
    const bool drilling = WaitForScreen(program, s.window, kKeypad.at('3'),
                                        [&](const Screenshot& shot) { return Drilling(shot, s.window); });
    if (!drilling) SaveScreenshot("drill-never-shown");
    ASSERT_TRUE(drilling) << program.Stderr();
    PressKeys(s.id, KeypadKeys("129") + " 22" + KeypadKeys("330\n46\n789"));
  };
  const std::string run = " from keystats k join records r on k.record_id=r.id where 1";
  c.stateSql =
      "select category, totalnum, errnum, bknum, errstr, typedesc, piaonum from records;\n"
      "select count(*) from keystats where record_id not in (select id from records);\n"
      "select group_concat(keyname||':'||count||','||errnum||','||extra||','||typed, ' ') from "
      "(select k.*" + run + " and k.keyname not like '#%' order by k.id);\n"
      "select count(*), sum(k.count), sum(k.errnum)" + run + " and k.keyname like '#%';\n"
      // The record agrees with its keys: 字数 = wanted + extra, errors = missed + extra.
      "select r.totalnum=sum(k.count)+sum(k.extra), r.errnum=sum(k.errnum)+sum(k.extra), "
      "length(r.errstr)=sum(k.errnum)" + run + " and k.keyname between '0' and '9';\n";
  c.ended = [](const Screenshot& shot, const WindowGeometry& window) { return !Drilling(shot, window); };
  c.agrees = "1|1|1\n";
  c.detailLikeTheEnd = true;
  Run(c);
}

// A voucher-flipping run: the first question handed in with a wrong
// total, then the sheet handed in ("*", Enter).
TEST_F(SaveKill, FlippingRunIsWholeOrAbsentAfterAKillAtEveryChangeOfItsSave) {
  SaveCase c;
  c.label = "flip";
  c.typedesc = NarrowFromUtf8("翻打传票");
  c.setup = "select 1;\n";
  const auto flipping = [](const Screenshot& shot, const WindowGeometry& window) {
    return CountColour(shot, window, kWarning) > 3000;
  };
  c.typeAllButTheLastEnter = [flipping](WebappProgram& program, const Started& s) {
    ASSERT_TRUE(WaitForScreen(program, s.window, KeypadKeys("*"),
                              [&](const Screenshot& shot) { return flipping(shot, s.window); }))
        << program.Stderr();
    PressKeys(s.id, KeypadKeys("1.00+2.5+\n3"));
    // "*" asks whether to hand the sheet in: a second frame over it.
    const std::size_t frame = CountColour(TakeScreenshot(program.path()), s.window, kWarning);
    PressKeys(s.id, KeypadKeys("*"));
    ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
      return CountColour(shot, s.window, kWarning) > frame + 3000;
    })) << program.Stderr();
  };
  const std::string run = " from questions q join records r on q.record_id=r.id where 1";
  c.stateSql =
      "select category, totalnum, errnum, bknum, errstr, typedesc, piaonum, score, rate from records;\n"
      "select count(*) from questions where record_id not in (select id from records);\n"
      "select group_concat(num||':'||line||','||first_page||','||last_page||','||answer||','||entered||','||wrong, ' ') "
      "from (select q.*" + run + " order by q.num);\n"
      // The record agrees with its questions: right and wrong totals handed in.
      "select r.score=sum(q.entered<>'' and q.entered=q.answer), r.errnum=sum(q.entered<>'' and q.entered<>q.answer)" +
      run + ";\n";
  c.agrees = "1|1\n";
  c.ended = [flipping](const Screenshot& shot, const WindowGeometry& window) { return !flipping(shot, window); };
  Run(c);
}

}  // namespace
}  // namespace vorlix::test
