// The practice application end to end: the real source.dll in the real
// program, a custom-number drill typed on the keypad, the row it stores and
// the summary, history and per-digit error screens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>


#include "bridge/text_conversion.h"
#include "db/user_database.h"
#include "tests/support/file_system_faults.h"
#include "tests/support/sqlcipher_shell.h"
#include "tests/webapp/webapp_program.h"
#include "tests/support/webkit_program.h"

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;

const char* const kTitle = kWebappTitle;

TEST(WebappDrill, TypedCustomNumbersAreStoredAndShown) {
  WebappProgram program;
  program.Start();
  const unsigned long id = program.WaitForWindow(kTitle);
  ASSERT_NE(id, 0u) << program.Stderr();
  const WindowGeometry window = program.Geometry(id);
  ASSERT_GT(window.width, 0);

  // The database exists once the window does; the custom numbers are read
  // when a drill starts, so setting them now makes its text known.
  bool ok = false;
  SqlcipherShell(program.path("userdata.db"), dbPassphrase,
                 ".timeout 5000\nupdate configs set definenums='1230 45';\n", &ok);
  ASSERT_TRUE(ok);

  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");
  // Menu key 3: the custom-number drill, its card framed in blue.
  ASSERT_TRUE(WaitForScreen(program, window, kKeypad.at('3'),
                            [&](const Screenshot& shot) { return CountColour(shot, window, kBlue) > 6000; }))
      << program.Stderr();
  SaveScreenshot("practice");

  // 1 2, a wrong 9 for 3 put right with BackSpace, 3 twice (an extra key),
  // 0, Enter; 5 alone (the 4 skipped), Enter.
  RunCommand("xdotool windowfocus --sync " + std::to_string(id) +
             " key --delay 60" + KeypadKeys("129") + " 22" + KeypadKeys("330\n5\n"));
  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("自定义数字"))) << program.Stderr();

  // Scored by alignment: the extra 3 and the skipped 4 are the two errors,
  // the corrected 9 is none; 字数 is the six wanted characters and the extra.
  std::map<std::string, std::string> row = LastRecord(program);
  ExpectColumns(row, {{"category", "3"}, {"totalnum", "7"}, {"errnum", "2"}, {"bknum", "1"}, {"errstr", "4"},
                     {"piaonum", "0"}});
  // 5 of 7 right; the host keeps the figure in single precision.
  EXPECT_NEAR(std::stod(row["rate"]), 71.43, 1e-4);
  EXPECT_GT(std::stod(row["speed"]), 0.0);
  EXPECT_GT(std::stod(row["score"]), 0.0);
  EXPECT_LT(std::stod(row["score"]), std::stod(row["speed"]));
  // The run's key rows, in keypad order: wanted, missed, extra, typed for
  // it; the first 3 is the extra one. Every aligned keystroke but the run's
  // first has its time; the tenths hold the six characters and both errors.
  ASSERT_TRUE(WaitForKeyRows(program, row["id"])) << program.Stderr();
  const std::string keys = SqlcipherShell(
      program.path("userdata.db"), dbPassphrase,
      ".timeout 5000\n"
      "select group_concat(keyname||':'||count||','||errnum||','||extra||','||typed,' ') from "
      "(select * from keystats where record_id=" + row["id"] + " and keyname not like '#%' order by id);\n"
      "select sum(timed), sum(totalms)>0 from keystats where record_id=" + row["id"] +
      " and keyname not like '#%' and keyname<>'rows';\n"
      "select count(*), sum(count), sum(errnum), sum(totalms)>0 from keystats where record_id=" + row["id"] +
      " and keyname like '#%';\n", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(keys, "4:1,1,0, 5:1,0,0, 1:1,0,0, 2:1,0,0, 3:1,0,1, Enter:2,0,0, 0:1,0,0, rows:2,2,0,\n6|1\n10|6|2|1\n");
  EXPECT_GE(std::stoi(row["totalsec"]), 1);
  EXPECT_FALSE(row["date_time"].empty());

  // The summary replaces the card.
  EXPECT_TRUE(WaitForScreen(program, window, "",
                            [&](const Screenshot& shot) { return CountColour(shot, window, kBlue) < 6000; }));
  SaveScreenshot("summary");

  // History (Escape, 4): the new run is the selected first row.
  EXPECT_TRUE(WaitForScreen(program, window, "Escape " + kKeypad.at('4'), [&](const Screenshot& shot) {
    return CountColour(shot, window, kSelected) > 2000;
  }));
  SaveScreenshot("history");

  // Enter: the selected run in full, a screen without the list; Enter again
  // goes back to the list.
  EXPECT_TRUE(WaitForScreen(program, window, kKeypad.at('\n'), [&](const Screenshot& shot) {
    return CountColour(shot, window, kSelected) == 0;
  }));
  SaveScreenshot("record");
  EXPECT_TRUE(WaitForScreen(program, window, kKeypad.at('\n'), [&](const Screenshot& shot) {
    return CountColour(shot, window, kSelected) > 2000;
  }));

  // Per-digit errors (Escape, 5): the only mistyped digit's bar is the full height.
  EXPECT_TRUE(WaitForScreen(program, window, "Escape " + kKeypad.at('5'), [&](const Screenshot& shot) {
    return CountColour(shot, window, kErrorBar) > 5000;
  }));
  SaveScreenshot("errors");

  // About (Escape, 8): the host's version and system texts.
  EXPECT_TRUE(WaitForScreen(program, window, "Escape " + kKeypad.at('8'), [&](const Screenshot& shot) {
    return CountColour(shot, window, kErrorBar) == 0;
  }));
  SaveScreenshot("about");

  // History again (Escape, 4), then "." and Enter delete the selected run.
  EXPECT_TRUE(WaitForScreen(program, window, "Escape " + kKeypad.at('4'), [&](const Screenshot& shot) {
    return CountColour(shot, window, kSelected) > 2000;
  }));
  RunCommand("xdotool windowfocus --sync " + std::to_string(id) + " key --delay 200" + KeypadKeys(".\n"));
  std::string left;
  for (int look = 0; look < 300; ++look) {
    left = SqlcipherShell(program.path("userdata.db"), dbPassphrase, ".timeout 5000\nselect count(*) from records;\n");
    if (left == "0\n") break;
    TakeScreenshot(program.path());
  }
  EXPECT_EQ(left, "0\n");

  // The page read the selected run by its id, and checked the host's
  // sample document on the about screen.
  ASSERT_TRUE(WebkitProgram::RequestClose(id));
  EXPECT_EQ(program.WaitForExit(), 0);
  const std::string out = program.Stdout();
  EXPECT_NE(out.find("TableGetOne: SELECT * FROM records WHERE id=" + row["id"] + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("JSON==>{\"age\":20,"), std::string::npos) << out;
}

// A custom drill of two one-digit rows typed in a program whose
// userdata.db was made with `schema` first (the start makes what is
// missing beside it).
void TypeTwoRowDrill(WebappProgram& program, const std::string& schema, Started& s) {
  bool ok = false;
  SqlcipherShell(program.path("userdata.db"), dbPassphrase, schema, &ok);
  ASSERT_TRUE(ok);
  s = StartWithWindow(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  SqlcipherShell(program.path("userdata.db"), dbPassphrase, ".timeout 5000\nupdate configs set definenums='1 2';\n", &ok);
  ASSERT_TRUE(ok);
  // Menu key 3, the card framed in blue; then 1 Enter 2 Enter.
  ASSERT_TRUE(WaitForScreen(program, s.window, "89",
                            [&](const Screenshot& shot) { return CountColour(shot, s.window, kBlue) > 6000; }))
      << program.Stderr();
  SaveScreenshot("two-row-drill");
  PressKeys(s.id, "87 104 88 104");
}

// How often the program printed `text` (its output is whole once it ended).
int Printed(const WebkitProgram& program, const std::string& text) {
  const std::string out = program.Stdout();
  int n = 0;
  for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

std::string Counts(const WebkitProgram& program) {
  bool ok = false;
  return SqlcipherShell(program.path("userdata.db"), dbPassphrase,
                        ".timeout 5000\nselect count(*) from records; select count(*) from keystats;\n", &ok);
}

// A key row the file cannot take (its keystats table has other columns):
// the run's save fails whole, and nothing of it is in the history.
TEST(WebappFaults, AFailingKeyRowLeavesNothingOfTheRun) {
  WebappProgram program;
  Started s;
  TypeTwoRowDrill(program, "create table keystats(x);\n", s);
  if (HasFatalFailure()) return;
  // The summary replaces the card.
  ASSERT_TRUE(WaitForScreen(program, s.window, "",
                            [&](const Screenshot& shot) { return CountColour(shot, s.window, kBlue) < 6000; }));
  SaveScreenshot("summary-not-saved");
  // Not in the history, so no first best (a saved first run shows one in this colour).
  std::size_t best = 0;
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    best = CountColour(shot, s.window, kBestText);
    return true;
  }));
  EXPECT_EQ(best, 0u);
  EXPECT_EQ(Counts(program), "0\n0\n");
  ASSERT_TRUE(WebkitProgram::RequestClose(s.id));
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_EQ(Printed(program, "ERROR:batch database error:"), 1) << program.Stdout();
}

// A deletion that fails at its last table (questions a view, made by
// something else) takes nothing away: the run and its key rows stay, for
// one and for all.
TEST(WebappFaults, AFailingDeletionLeavesTheRunWhole) {
  WebappProgram program;
  Started s;
  TypeTwoRowDrill(program, "create view questions as select 1 as record_id;\n", s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("自定义数字"))) << program.Stderr();
  const std::string id = LastRecord(program)["id"];
  ASSERT_TRUE(WaitForKeyRows(program, id));
  const std::string stored = Counts(program);
  // History (Escape, 4) with the run selected; "." Enter, then "*" Enter.
  ASSERT_TRUE(WaitForScreen(program, s.window, "Escape 83",
                            [&](const Screenshot& shot) { return CountColour(shot, s.window, kSelected) > 2000; }));
  PressKeys(s.id, "91 104");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(Counts(program), stored);
  SaveScreenshot("history-not-deleted");
  PressKeys(s.id, "63 104");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(Counts(program), stored);
  ASSERT_TRUE(WebkitProgram::RequestClose(s.id));
  EXPECT_EQ(program.WaitForExit(), 0);
  // Both deletions were tried, and both failed at the view.
  EXPECT_EQ(Printed(program, "ERROR:batch database error:"), 2) << program.Stdout();
}

// Voucher amounts: each card headed with the voucher name, counted in piaonum.
// A portable folder whose userdata.db this user cannot write: the home
// screen says which file holds the history now and why (in a pale band);
// with the file writable there is no notice.
TEST(WebappHome, SaysWhereTheHistoryIsWhenTheProgramFoldersFileCannotBeWritten) {
  TempDir home;
  for (const bool unwritable : {true, false}) {
    SCOPED_TRACE(unwritable ? "unwritable" : "writable");
    WebappProgram program;
    program.SetEnvironment("HOME", home.path().string());
    bool ok = false;
    SqlcipherShell(program.path("userdata.db"), dbPassphrase, "create table kept(x);\n", &ok);
    ASSERT_TRUE(ok);
    std::unique_ptr<ImmutableFile> readOnly;
    if (unwritable) {
      readOnly = std::make_unique<ImmutableFile>(program.path("userdata.db"));
      if (!readOnly->failure().empty()) GTEST_SKIP() << readOnly->failure();
    }
    const Started started = StartWithWindow(program);
    ASSERT_NE(started.id, 0u) << program.Stderr();
    std::size_t noticed = 0;
    // The menu drawn (its title in blue), then the notice's pale band, or none.
    ASSERT_TRUE(WaitForScreen(program, started.window, "", [&](const Screenshot& shot) {
      noticed = CountColour(shot, started.window, kNotice);
      return CountColour(shot, started.window, kBlue) > 2000 && (!unwritable || noticed > 3000);
    })) << program.Stderr();
    if (unwritable) {
      SaveScreenshot("history-elsewhere");
      const std::string db = home.file(".local/share/vorlix/userdata.db");
      EXPECT_TRUE(fs::exists(db));
    } else {
      EXPECT_EQ(noticed, 0u);
    }
  }
}

TEST(WebappVoucher, EveryVoucherIsCounted) {
  WebappProgram program;
  const Started s = StartWithWindow(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  ASSERT_TRUE(WaitForScreen(program, s.window, kKeypad.at('2'),
                            [&](const Screenshot& shot) { return CountColour(shot, s.window, kBlue) > 6000; }));
  SaveScreenshot("voucher");
  // One digit per voucher, then Enter: the rest of each amount is left out.
  RunCommand("xdotool windowfocus --sync " + std::to_string(s.id) + " key --delay 60" + KeypadKeys("1\n1\n1\n1\n1\n"));
  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("票据金额"))) << program.Stderr();
  std::map<std::string, std::string> row = LastRecord(program);
  EXPECT_EQ(row["category"], "2");
  EXPECT_EQ(row["piaonum"], "5");
  const int total = std::stoi(row["totalnum"]);
  const int errors = std::stoi(row["errnum"]);
  // Every amount has at least "d.dd": four places, of which at most one was right.
  EXPECT_GE(total, 20);
  EXPECT_GE(errors, total - 5);
  EXPECT_LT(std::stod(row["rate"]), 100.0);
}


// Allocators and other interposers preloaded into every program are common
// on desktops: the engine's libraries must take the process's allocator as
// the rest of it does, or memory freed across the two aborts the start.
struct AllocatorCase {
  const char* label;
  const char* file;
  friend void PrintTo(const AllocatorCase& c, std::ostream* os) { *os << c.file; }
};
class PreloadedAllocator : public ::testing::TestWithParam<AllocatorCase> {};

TEST_P(PreloadedAllocator, PageRunsAndStoresADrill) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime must come first and is the allocator: none can be preloaded";
#endif
  const std::string library = std::string(VORLIX_LIBRARY_FOLDER) + "/" + GetParam().file;
  ASSERT_TRUE(fs::exists(library)) << library << " (scripts/setup.sh installs it)";
  WebappProgram program;
  program.SetEnvironment("LD_PRELOAD", library);
  program.Start();
  const unsigned long id = program.WaitForWindow(kTitle);
  ASSERT_NE(id, 0u) << program.Stderr();
  // Else the case proves nothing: the allocator is the host's.
  EXPECT_NE(ReadFileBytes("/proc/" + std::to_string(program.pid()) + "/maps").find(library), std::string::npos);
  const WindowGeometry window = program.Geometry(id);
  bool ok = false;
  SqlcipherShell(program.path("userdata.db"), dbPassphrase, ".timeout 5000\nupdate configs set definenums='12';\n", &ok);
  ASSERT_TRUE(ok);
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");
  // The custom-number drill's card: the page's scripts run.
  ASSERT_TRUE(WaitForScreen(program, window, kKeypad.at('3'),
                            [&](const Screenshot& shot) { return CountColour(shot, window, kBlue) > 6000; }))
      << program.Stderr();
  RunCommand("xdotool windowfocus --sync " + std::to_string(id) + " key --delay 60" + KeypadKeys("12\n"));
  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("自定义数字"))) << program.Stderr();
  std::map<std::string, std::string> row = LastRecord(program);
  EXPECT_EQ(row["totalnum"], "2");
  EXPECT_EQ(row["errnum"], "0");
  ASSERT_TRUE(WebkitProgram::RequestClose(id));
  EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Debian, PreloadedAllocator,
                         ::testing::Values(AllocatorCase{"jemalloc", "libjemalloc.so.2"},
                                           AllocatorCase{"tcmalloc", "libtcmalloc_minimal.so.4"}),
                         [](const ::testing::TestParamInfo<AllocatorCase>& param) { return param.param.label; });

std::string ConfigValue(const WebkitProgram& program, const std::string& column) {
  std::string value =
      SqlcipherShell(program.path("userdata.db"), dbPassphrase, ".timeout 5000\nselect " + column + " from configs;\n");
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

// Settings typed on the settings screen are stored, survive a restart and
// shape the next digit drill: rows of diy_len digits.
TEST(WebappSettings, RowLengthIsSavedKeptAndDrilled) {
  WebappProgram program;
  program.Start();
  unsigned long id = program.WaitForWindow(kTitle);
  ASSERT_NE(id, 0u) << program.Stderr();
  WindowGeometry window = program.Geometry(id);
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");

  // Menu key 6: settings, the row length field focused with its 12.
  ASSERT_TRUE(WaitForScreen(program, window, kKeypad.at('6'),
                            [&](const Screenshot& shot) { return ShowsSettings(shot, window); }));
  RunCommand("xdotool windowfocus --sync " + std::to_string(id) + " key --delay 60 22 22 22" + KeypadKeys("5\n"));
  SaveScreenshot("settings");
  for (int look = 0; look < 300 && ConfigValue(program, "diy_len") != "5"; ++look) TakeScreenshot(program.path());
  ASSERT_EQ(ConfigValue(program, "diy_len"), "5");
  EXPECT_EQ(ConfigValue(program, "backgroud"), "0");

  ASSERT_TRUE(WebkitProgram::RequestClose(id));
  ASSERT_EQ(program.WaitForExit(), 0) << program.Stderr();

  // The next start: a program folder holding that database.
  WebappProgram again;
  fs::copy_file(program.path("userdata.db"), again.path("userdata.db"));
  again.Start();
  id = again.WaitForWindow(kTitle);
  ASSERT_NE(id, 0u) << again.Stderr();
  window = again.Geometry(id);
  EXPECT_EQ(ConfigValue(again, "diy_len"), "5");
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");

  // Menu key 1: six rows of five random digits; typing 1 throughout hits
  // some and misses the rest, every keystroke counted.
  const bool drilling = WaitForScreen(again, window, kKeypad.at('1'),
                                      [&](const Screenshot& shot) { return CountColour(shot, window, kBlue) > 6000; });
  SaveScreenshot("digits");
  ASSERT_TRUE(drilling);
  std::string keys;
  for (int row = 0; row < 6; ++row) keys += KeypadKeys("11111\n");
  RunCommand("xdotool windowfocus --sync " + std::to_string(id) + " key --delay 40" + keys);
  ASSERT_TRUE(again.WaitForRecord(NarrowFromUtf8("数字练习5位"))) << again.Stderr();

  std::map<std::string, std::string> row = LastRecord(again);
  ExpectColumns(row, {{"category", "1"}, {"totalnum", "30"}, {"bknum", "0"}});
  const int errors = std::stoi(row["errnum"]);
  EXPECT_EQ(row["errstr"].size(), static_cast<std::size_t>(errors));
  EXPECT_EQ(row["errstr"].find('1'), std::string::npos);  // a typed 1 is never wrong where 1 was wanted
  EXPECT_NEAR(std::stod(row["rate"]), (30 - errors) * 100.0 / 30, 0.01);
}

// Menu key 7: the history goes to the file named in the save dialog; then
// key 2 exports again into a chosen folder, under a name made from the time
// (a folder named with a backslash, which on Linux is part of the name).
TEST(WebappExport, WritesTheHistoryWhereTheUserChose) {
  WebappProgram program;
  program.Start();
  const unsigned long id = program.WaitForWindow(kTitle);
  ASSERT_NE(id, 0u) << program.Stderr();
  bool ok = false;
  SqlcipherShell(program.path("userdata.db"), dbPassphrase,
                 ".timeout 5000\ninsert into records (date_time, category, totalsec, speed, rate, score, totalnum, "
                 "errnum, bknum, errstr, typedesc, piaonum) values ('2026-03-04 05:06:07', 1, 20, 51, 98.5, 50.24, "
                 "17, 1, 2, '7', 'drill', 0);\n",
                 &ok);
  ASSERT_TRUE(ok);
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");

  // The save dialog opens in the program folder: a bare name goes there.
  const std::string chosen = program.path("history.csv");
  ASSERT_TRUE(AnswerDialog(program, id, kKeypad.at('7'), "保存文件", "", "history.csv")) << program.Stderr();
  for (int look = 0; look < 300 && !fs::exists(chosen); ++look) TakeScreenshot(program.path());
  ASSERT_TRUE(fs::exists(chosen)) << program.Stdout();
  const std::string expected =
      NarrowFromUtf8("日前时间,类型,字数,耗时(s),综合速度,速度(pm),正确率(%),错误\r\n") +
      "2026-03-04 05:06:07,drill,17,20,50.24,51.00,98.50,1\r\n";
  EXPECT_EQ(ReadFileBytes(chosen), expected);
  SaveScreenshot("export");

  // A Linux folder whose name holds a backslash: the file goes inside it.
  const std::string folder = program.path("exports\\a");
  fs::create_directories(folder);
  ASSERT_TRUE(AnswerDialog(program, id, kKeypad.at('2'), "选择文件夹", "ctrl+l", folder + "/")) << program.Stderr();
  std::vector<fs::path> made;
  for (int look = 0; look < 300 && made.empty(); ++look) {
    // Not the export's temporary file, which stands there until its rename.
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".csv") made.push_back(entry.path());
    }
    if (made.empty()) TakeScreenshot(program.path());
  }
  ASSERT_EQ(made.size(), 1u) << program.Stderr();
  SaveScreenshot("export-folder");
  const std::string name = made[0].filename().string();
  EXPECT_EQ(name.rfind("练习记录-", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("练习记录-").size() + std::string("20261222-075406.csv").size()) << name;
  EXPECT_EQ(ReadFileBytes(made[0].string()), expected);
}

// The save dialog offers a name made from the time: Enter alone (the
// keypad's) saves the history under it, in the folder the dialog opened in.
TEST(WebappExport, EnterAloneSavesUnderTheOfferedName) {
  WebappProgram program;
  program.Start();
  const unsigned long id = program.WaitForWindow(kTitle);
  ASSERT_NE(id, 0u) << program.Stderr();
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");
  unsigned long shown = 0;
  for (int look = 0; look < 300 && program.Running() && shown == 0; ++look) {
    if (look % 20 == 0) RunCommand("xdotool windowfocus --sync " + std::to_string(id) + " key " + kKeypad.at('7'));
    TakeScreenshot(program.path());
    shown = ShownWindow(program, id, "保存文件");
  }
  ASSERT_NE(shown, 0u) << program.Stderr();
  SaveScreenshot("export-offered-name");
  std::vector<fs::path> made;
  for (int look = 0; look < 300 && made.empty(); ++look) {
    if (look % 20 == 0) RunCommand("xdotool windowfocus --sync " + std::to_string(shown) + " key KP_Enter");
    for (const auto& entry : fs::directory_iterator(program.path())) {
      if (entry.path().extension() == ".csv") made.push_back(entry.path());
    }
    if (made.empty()) TakeScreenshot(program.path());
  }
  ASSERT_EQ(made.size(), 1u) << program.Stderr();
  const std::string name = made[0].filename().string();
  EXPECT_EQ(name.rfind("练习记录-", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("练习记录-").size() + std::string("20261222-075406.csv").size()) << name;
  EXPECT_EQ(ReadFileBytes(made[0].string()), NarrowFromUtf8("日前时间,类型,字数,耗时(s),综合速度,速度(pm),正确率(%),错误\r\n"));
}

// Menu key 9: the desktop's default handler for web pages gets the help page
// that lies in the program folder. The handler is the desktop's, so the test
// registers its own, which writes down what it was given.
TEST(WebappHelp, OpensTheProgramFoldersHelpWithTheDesktopHandler) {
  WebappProgram program;
  const std::string help = ReadFileBytes(program.path("help.html"));
  EXPECT_NE(help.find("帮助"), std::string::npos);

  TempDir desktop;
  const std::string opened = desktop.file("opened.txt");
  WriteFileBytes(desktop.file("record.sh"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
  fs::permissions(desktop.file("record.sh"), fs::perms::owner_all);
  fs::create_directories(desktop.file("data/applications"));
  fs::create_directories(desktop.file("config"));
  WriteFileBytes(desktop.file("data/applications/vorlix-test-browser.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + desktop.file("record.sh") +
                     " %u\nMimeType=text/html;x-scheme-handler/file;\n");
  WriteFileBytes(desktop.file("config/mimeapps.list"),
                 "[Default Applications]\ntext/html=vorlix-test-browser.desktop\n"
                 "x-scheme-handler/file=vorlix-test-browser.desktop\n");
  program.SetEnvironment("XDG_DATA_HOME", desktop.file("data"));
  program.SetEnvironment("XDG_CONFIG_HOME", desktop.file("config"));

  program.Start();
  const unsigned long id = program.WaitForWindow(kTitle);
  ASSERT_NE(id, 0u) << program.Stderr();
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");
  // Pressed again while nothing has been opened: a key before the page
  // listened is lost.
  for (int look = 0; look < 300 && !fs::exists(opened); ++look) {
    if (look % 20 == 0) RunCommand("xdotool windowfocus --sync " + std::to_string(id) + " key " + kKeypad.at('9'));
    TakeScreenshot(program.path());
  }
  ASSERT_TRUE(fs::exists(opened)) << program.Stderr();
  std::string uri;
  for (int look = 0; look < 100 && uri.empty(); ++look) uri = ReadFileBytes(opened);
  // GIO hands a local file over by its path, even for a file:// address.
  if (uri.rfind("file://", 0) == 0) uri.erase(0, 7);
  EXPECT_EQ(uri, program.path("help.html"));
  EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace vorlix::test
