// The practice modes of the packed page application in the real engine:
// a weak-digit drill and a one-minute timed test typed on the keypad with
// xdotool, their rows read back with the sqlcipher shell; the settings kept
// in the page's local storage across a restart; the history's progress over
// a few thousand runs. Every screen is saved as a PNG to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "bridge/text_conversion.h"
#include "db/user_database.h"
#include "tests/support/sqlcipher_shell.h"
#include "tests/webapp/webapp_program.h"
#include "tests/support/webkit_program.h"

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;

// The keys the modes are driven by.
const std::string kKeypad0 = kKeypad.at('0'), kKeypad1 = kKeypad.at('1'), kKeypad4 = kKeypad.at('4'),
                  kKeypad5 = kKeypad.at('5'), kKeypad6 = kKeypad.at('6'), kKeypadAdd = kKeypad.at('+'),
                  kKeypadSubtract = kKeypad.at('-'), kKeypadEnter = kKeypad.at('\n');

void Sql(const WebkitProgram& program, const std::string& sql) {
  bool ok = false;
  RunSql(program, sql, &ok);
  ASSERT_TRUE(ok) << sql;
}

void Press(unsigned long window, const std::string& keys) { PressKeys(window, keys); }

std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += " " + key;
  return keys;
}

Started Start(WebkitProgram& program) { return StartWithWindow(program); }

bool Drilling(const Screenshot& shot, const WindowGeometry& window) { return CountColour(shot, window, kBlue) > 6000; }

// Pixels other than the page's in a box of the window (from its left and
// top edges): none where a screen ends before it, and so shows whole.
std::size_t NotPage(const Screenshot& shot, const WindowGeometry& window, int left, int top, int right, int bottom) {
  std::size_t n = 0;
  for (int y = window.y + top; y < window.y + bottom; ++y) {
    for (int x = window.x + left; x < window.x + right; ++x) n += shot.Pixel(x, y) == kPage ? 0 : 1;
  }
  return n;
}

// The course's lessons, the one suggested on the light blue of a selection.
bool OnLessons(const Screenshot& shot, const WindowGeometry& window) {
  return CountColour(shot, window, kSelected) > 15000;
}

// A lesson's card: no selection on it.
bool InLesson(const Screenshot& shot, const WindowGeometry& window) {
  return Drilling(shot, window) && CountColour(shot, window, kSelected) < 100;
}

// Menu key 0: rows of digits drawn by the per-digit errors so far. With
// sevens the only digit missed before, sevens fill about a quarter of the
// rows and every other digit still comes up; typing 1 throughout misses
// all but the ones, so the run's errstr shows what the rows held. Rows of
// 40 give 240 draws: enough that chance alone neither hides the favoured
// seven nor makes an even draw look favoured.
TEST(PracticeModes, WeakDigitDrillFavoursTheMissedDigit) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  Sql(program, "update configs set diy_len=40;\n" + kInsertRuns +
                   "values (1, 10, 60, 50, 30, 20, 10, 0, '7777777777', 'old');\n");

  ASSERT_TRUE(WaitForScreen(program, s.window, kKeypad0, [&](const Screenshot& shot) {
    return Drilling(shot, s.window) && CountColour(shot, s.window, kIndexFinger) > 5000;
  })) << program.Stderr();
  SaveScreenshot("weak-digits");

  std::string keys;
  for (int row = 0; row < 6; ++row) keys += Repeat(kKeypad1, 40) + " " + kKeypadEnter;
  Press(s.id, keys);
  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("弱项练习40位"))) << program.Stderr();
  std::map<std::string, std::string> row = LastRecord(program);
  ExpectColumns(row, {{"category", "4"}, {"totalnum", "240"}, {"bknum", "0"}});
  const std::string errstr = row["errstr"];
  EXPECT_EQ(std::to_string(errstr.size()), row["errnum"]);
  std::map<char, long> seen;
  for (char d = '0'; d <= '9'; ++d) seen[d] = std::count(errstr.begin(), errstr.end(), d);
  EXPECT_EQ(seen['1'], 0);
  for (char d = '0'; d <= '9'; ++d) {
    if (d == '1' || d == '7') continue;
    EXPECT_GE(seen[d], 1) << d << " never came up: " << errstr;
    EXPECT_GT(seen['7'], seen[d]) << d << ": " << errstr;
  }
  EXPECT_GE(seen['7'], 40) << errstr;  // a sixth of 240 at least: a quarter is drawn, an even draw gives a tenth
  // The summary: the first weak-digit run is its kind's first best.
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    return !Drilling(shot, s.window) && CountColour(shot, s.window, kBestText) > 500;
  }));
  SaveScreenshot("weak-digits-summary");
}

// Whether the one-minute timed test begun at `first` is stored, within two
// minutes of it.
bool TimedTestStored(WebkitProgram& program, std::chrono::steady_clock::time_point first) {
  const std::string desc = NarrowFromUtf8("限时测试1分钟12位");
  while (program.Running() && std::chrono::steady_clock::now() - first < std::chrono::seconds(120)) {
    for (const Record& record : program.Records()) {
      if (record.typedesc == desc) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Menu key +: rows that go on until the minute from the first key is up;
// the row in hand when time runs out counts what was typed of it. Enter
// and Escape typed on just after the end do nothing (the result takes no
// key for a moment); then Enter on the result starts the next test.
TEST(PracticeModes, TimedTestEndsByItselfAfterAMinute) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  ASSERT_TRUE(WaitForScreen(program, s.window, kKeypadAdd,
                            [&](const Screenshot& shot) { return Drilling(shot, s.window); }))
      << program.Stderr();
  SaveScreenshot("timed-test");
  const auto first = std::chrono::steady_clock::now();
  Press(s.id, Repeat(kKeypad1, 12) + " " + kKeypadEnter + Repeat(kKeypad6, 12) + " " + kKeypadEnter +
                  Repeat(kKeypad1, 3));
  SaveScreenshot("timed-test-typing");

  ASSERT_TRUE(TimedTestStored(program, first)) << program.Stderr();
  Press(s.id, " " + kKeypadEnter + " Escape");
  SaveScreenshot("timed-test-waits");
  EXPECT_GE(std::chrono::steady_clock::now() - first, std::chrono::seconds(59));
  std::map<std::string, std::string> row = LastRecord(program);
  ExpectColumns(row, {{"category", "5"}, {"totalsec", "60"}, {"totalnum", "27"}, {"bknum", "0"},
                     {"piaonum", "0"}});
  const int errors = std::stoi(row["errnum"]);
  EXPECT_EQ(row["errstr"].size(), static_cast<std::size_t>(errors));
  // 27 keys in the minute.
  EXPECT_NEAR(std::stod(row["speed"]), 27.0, 1e-4);
  EXPECT_NEAR(std::stod(row["rate"]), (27 - errors) * 100.0 / 27, 0.01);
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return !Drilling(shot, s.window); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1600));
  EXPECT_FALSE(Drilling(TakeScreenshot(program.path()), s.window)) << "Enter typed on started a new test";
  SaveScreenshot("timed-test-summary");
  // A test's result has every line (a first best, the targets, the level):
  // the key line still shows, and the window's last rows stay empty. The
  // mistyped characters (some twenty) widen no column: the three rows of
  // figures between the level line and the mistyped ones end well left of
  // the edge (a wide first column put the second's names there, its values
  // past it).
  const Screenshot result = TakeScreenshot(program.path());
  const int w = s.window.width, h = s.window.height;
  EXPECT_EQ(NotPage(result, s.window, 0, h - 40, w, h), 0u) << "the result runs past the window's bottom";
  EXPECT_EQ(NotPage(result, s.window, 900, 190, w, 266), 0u) << "the figures run past the window's right edge";
  // Still the result (from the menu Enter would start nothing): Enter now starts the next test.
  Press(s.id, " " + kKeypadEnter);
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return Drilling(shot, s.window); }));
}

// A run of 4 5 6 typed `presses` times each, fast (300 ms a key) and
// sure, stored: the course's second lesson opens. Back on the menu, its
// course panel shows the three keys reached.
void StoreKeys456(WebappProgram& program, const Started& s, int presses) {
  const std::string n = std::to_string(presses), ms = std::to_string(presses * 300);
  std::string keys;
  for (const char* key : {"4", "5", "6"}) {
    keys += std::string(keys.empty() ? "" : ", ") + "(1,'" + key + "'," + n + ",0,0," + n + "," + ms + ",'')";
  }
  Sql(program, kInsertRuns + "values (6, " + n + ", 200, 100, 200, " + std::to_string(presses * 3) +
                   ", 0, 0, '', 'seed');\n"
                   "insert into keystats (record_id, keyname, count, errnum, extra, timed, totalms, typed) values " +
                   keys + ";\n");
  ASSERT_TRUE(WaitForScreen(program, s.window, "Escape", [&](const Screenshot& shot) {
    return CountColour(shot, s.window, kKeyReached) > 1000;
  })) << program.Stderr();
}

// The longest result there is: a timed test in English that also opens the
// course's next lesson (stored figures of 4 5 6 reach its targets), so a
// first best, the targets, the level and two lines of what opened. It shows
// whole: the key line above the window's last rows.
TEST(PracticeModes, TimedTestResultInEnglishWithTheCourseLineShowsWhole) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  // 400 presses of each, so that the test's own misses cannot take a key below the targets.
  ASSERT_NO_FATAL_FAILURE(StoreKeys456(program, s, 400));
  // Settings, "+" five times to the language, 6 for English, Enter; the
  // window's title follows the language.
  Press(s.id, " 85" + Repeat(kKeypadAdd, 5) + " 85 " + kKeypadEnter);
  ASSERT_NE(program.WaitForWindow(kWebappTitleEnglish), 0u) << program.Stderr();
  ASSERT_TRUE(WaitForScreen(program, s.window, kKeypadAdd,
                            [&](const Screenshot& shot) { return Drilling(shot, s.window); }))
      << program.Stderr();
  const auto first = std::chrono::steady_clock::now();
  Press(s.id, Repeat(kKeypad4, 4) + Repeat(kKeypad5, 4) + Repeat(kKeypad6, 4) + " " + kKeypadEnter);
  ASSERT_TRUE(TimedTestStored(program, first)) << program.Stderr();
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    return !Drilling(shot, s.window) && CountColour(shot, s.window, kUnlockText) > 300;
  })) << "no course line on the result";
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  SaveScreenshot("timed-test-summary-en-course");
  EXPECT_EQ(NotPage(TakeScreenshot(program.path()), s.window, 0, s.window.height - 24, s.window.width, s.window.height),
            0u)
      << "the result runs past the window's bottom";
}

// Menu key -: the course. Stored figures of 4 5 6 fast and sure put the
// learner in the second lesson (7 8 9 unlocked) straight away; its rows
// hold only the unlocked keys. Typed with one row too long (an extra key)
// and one too short (a skipped key), the run and its key rows read back
// from the file agree with each other and with what was typed.
TEST(PracticeModes, CourseLessonFollowsTheStoredFiguresAndStoresEveryKey) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  Sql(program, "update configs set diy_len=5;\n");
  ASSERT_NO_FATAL_FAILURE(StoreKeys456(program, s, 40));
  SaveScreenshot("course-menu");

  // The lessons to choose from, Enter for the one suggested: lesson 2.
  ASSERT_TRUE(WaitForScreen(program, s.window, kKeypadSubtract,
                            [&](const Screenshot& shot) { return OnLessons(shot, s.window); }))
      << program.Stderr();
  SaveScreenshot("course-lessons-suggested");
  Press(s.id, kKeypadEnter);
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return InLesson(shot, s.window); }))
      << program.Stderr();
  SaveScreenshot("course-lesson");
  // The two rows entered show the extra key (orange) and the skipped one.
  // The long row is of a key the lesson never asks for: a key its row holds
  // could be read as right past the end, with the extra placed before it.
  Press(s.id, Repeat(kKeypad1, 6) + " " + kKeypadEnter + Repeat(kKeypad4, 4) + " " + kKeypadEnter);
  EXPECT_TRUE(WaitForScreen(program, s.window, "",
                            [&](const Screenshot& shot) { return CountColour(shot, s.window, kExtraKey) > 200; }));
  SaveScreenshot("course-extra-and-skipped");
  std::string keys;
  for (int row = 2; row < 8; ++row) keys += Repeat(kKeypad5, 5) + " " + kKeypadEnter;
  Press(s.id, keys);
  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("键位课程 第2课"))) << program.Stderr();
  std::map<std::string, std::string> row = LastRecord(program);
  ASSERT_TRUE(WaitForKeyRows(program, row["id"])) << program.Stderr();
  EXPECT_EQ(row["category"], "6");
  EXPECT_EQ(row["bknum"], "0");

  const std::string run = " from keystats where record_id=" + row["id"];
  const std::string digits = run + " and keyname between '0' and '9'";
  bool ok = false;
  const std::string sums = SqlcipherShell(
      program.path("userdata.db"), dbPassphrase,
      ".timeout 5000\n"
      // Only unlocked keys were wanted: 4 to 9 and Enter.
      "select count(*)" + run + " and count>0 and keyname not like '#%' " +
          "and keyname not in ('4','5','6','7','8','9','Enter','rows');\n" +
          // 8 rows of 5 wanted keys, one Enter each; the rows entered, two with errors.
          "select sum(count)" + digits + ";\n" +
          "select count, errnum>0" + run + " and keyname in ('Enter','rows') order by keyname;\n" +
          // At least the extra 1 of the long row and the key skipped in the short one.
          "select sum(extra)>=1, sum(errnum)-sum(length(typed))>=1" + digits + ";\n" +
          // The run's row agrees with its keys: 字数 = wanted + extra, errors = missed + extra.
          "select r.totalnum=sum(k.count)+sum(k.extra), r.errnum=sum(k.errnum)+sum(k.extra), "
          "length(r.errstr)=sum(k.errnum) from records r join keystats k on k.record_id=r.id where r.id=" +
          row["id"] + " and k.keyname between '0' and '9';\n",
      &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(sums, "0\n40\n8|0\n8|1\n1|1\n1|1|1\n");
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return !Drilling(shot, s.window); }));
  SaveScreenshot("course-summary");
}

// The course talks: a run of another kind that brings keys to the targets
// says which lessons and keys it opened and why; any unlocked lesson is
// taken by its number, a locked one says what opens it; a run that leaves
// keys below the targets suggests a review and locks nothing.
TEST(PracticeModes, CourseSaysWhatOpenedAndOffersEveryUnlockedLesson) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  // Custom numbers of 4 to 9 only, typed right and fast: lessons 2 and 3 open.
  Sql(program, "update configs set diy_len=5, definenums='456789 987654 456789 987654 456789 987654 456789 "
               "987654 456789 987654 456789 987654';\n");
  ASSERT_TRUE(WaitForScreen(program, s.window, KeypadKeys("3"),
                            [&](const Screenshot& shot) { return Drilling(shot, s.window); }))
      << program.Stderr();
  std::string rows;
  for (int i = 0; i < 6; ++i) rows += "456789\n987654\n";
  Press(s.id, KeypadKeys(rows));
  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("自定义数字"))) << program.Stderr();
  EXPECT_EQ(LastRecord(program)["errnum"], "0");
  // The summary says so, in the colour of a pass.
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    return !Drilling(shot, s.window) && CountColour(shot, s.window, kUnlockText) > 300;
  })) << program.Stderr();
  SaveScreenshot("course-unlocked-by-another-run");

  // The lessons: 5 is locked (it stays), 3 is open and taken.
  const auto lessons = [&] { return WaitForScreen(program, s.window, " Escape" + KeypadKeys("-"),
                                                  [&](const Screenshot& shot) { return OnLessons(shot, s.window); }); };
  const auto lesson = [&](const std::string& key) {
    Press(s.id, KeypadKeys(key));
    return WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return InLesson(shot, s.window); });
  };
  ASSERT_TRUE(lessons()) << program.Stderr();
  SaveScreenshot("course-lessons");
  Press(s.id, KeypadKeys("5"));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  SaveScreenshot("course-lesson-locked");
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnLessons(shot, s.window); }));
  ASSERT_TRUE(lesson("3")) << program.Stderr();
  // Lesson 3 typed all wrong: 1 and Enter for each of its eight rows.
  Press(s.id, KeypadKeys("1\n1\n1\n1\n1\n1\n1\n1\n"));
  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("键位课程 第3课"))) << program.Stderr();

  // Those of 4 to 9 that came up fell below the targets: Enter takes the
  // earlier lesson that reviews them (1 or 2, as the rows fell), not lesson 3.
  const std::string lessonThree = LastRecord(program)["id"];
  ASSERT_TRUE(lessons()) << program.Stderr();
  SaveScreenshot("course-review");
  ASSERT_TRUE(lesson("\n")) << program.Stderr();
  Press(s.id, KeypadKeys("1\n1\n1\n1\n1\n1\n1\n1\n"));
  std::map<std::string, std::string> review;
  for (int look = 0; look < 100 && (review = LastRecord(program))["id"] == lessonThree; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(review["typedesc"] == NarrowFromUtf8("键位课程 第1课") || review["typedesc"] == NarrowFromUtf8("键位课程 第2课"))
      << review["typedesc"];
  // Lesson 3 stays open all the same.
  ASSERT_TRUE(lessons()) << program.Stderr();
  EXPECT_TRUE(lesson("3")) << program.Stderr();
}

// The settings `configs` has no column for live in the page's local
// storage, in the engine's data folder beside the program: the keypad
// hidden in the settings stays hidden at the next start.
TEST(PracticeModes, HiddenKeypadStaysHiddenAfterARestart) {
  WebappProgram program;
  Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  // Menu key 6; + from the row length to the keypad's choice (the eighth
  // setting), 6 for the next choice ("hidden"), Enter saves: the keypad
  // alone.
  // "hidden", Enter saves.
  ASSERT_TRUE(WaitForScreen(program, s.window, kKeypad6,
                            [&](const Screenshot& shot) { return ShowsSettings(shot, s.window); }));
  Press(s.id, Repeat(kKeypadAdd, 7) + " " + kKeypad6 + " " + kKeypadEnter);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  SaveScreenshot("settings-keypad-hidden");
  ASSERT_TRUE(WaitForScreen(program, s.window, "Escape " + kKeypad1, [&](const Screenshot& shot) {
    return Drilling(shot, s.window);
  }));
  EXPECT_EQ(CountColour(TakeScreenshot(program.path()), s.window, kIndexFinger), 0u);
  ASSERT_TRUE(WebkitProgram::RequestClose(s.id));
  ASSERT_EQ(program.WaitForExit(), 0) << program.Stderr();

  // The setting is in userdata.db: the engine's data folder is not needed.
  WebappProgram again;
  fs::copy_file(program.path("userdata.db"), again.path("userdata.db"));
  s = Start(again);
  ASSERT_NE(s.id, 0u) << again.Stderr();
  ASSERT_TRUE(WaitForScreen(again, s.window, kKeypad1, [&](const Screenshot& shot) {
    return Drilling(shot, s.window);
  }));
  SaveScreenshot("digits-without-keypad");
  EXPECT_EQ(CountColour(TakeScreenshot(again.path()), s.window, kIndexFinger), 0u);
}

// Three thousand runs over forty days: the history's chart of the last
// thirty, each kind's best, all from selects the page builds itself.
TEST(PracticeModes, HistoryShowsProgressOverThousandsOfRuns) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  Sql(program, NarrowFromUtf8(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000)\n"
      "INSERT INTO records(date_time, category, totalsec, speed, rate, score, totalnum, errnum, bknum, errstr, "
      "typedesc, piaonum)\n"
      "SELECT datetime('now','localtime','start of day','-' || ((3000-i)/75) || ' days', '+' || (i % 600) || ' minutes'),\n"
      "  c, CASE WHEN c=5 THEN 60 * (1 + 2 * (i % 3)) ELSE 30 + i % 60 END, 80 + i/30.0, 90 + i % 10,\n"
      "  (80 + i/30.0) * (0.9 + (i % 10) / 100.0), 120, i % 8, i % 4, substr('7393712', 1, i % 7),\n"
      "  CASE c WHEN 1 THEN '数字练习12位' WHEN 2 THEN '票据金额' WHEN 3 THEN '自定义数字' WHEN 4 THEN '弱项练习12位'\n"
      "         ELSE '限时测试' || (1 + 2 * (i % 3)) || '分钟12位' END, 0\n"
      "FROM (SELECT i, 1 + i % 5 AS c FROM n);\n"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "83", [&](const Screenshot& shot) {
    return CountColour(shot, s.window, kSelected) > 2000 && CountColour(shot, s.window, kAverageBar) > 5000;
  })) << program.Stderr();
  SaveScreenshot("history-progress");
  const Screenshot shot = TakeScreenshot(program.path());
  EXPECT_GT(CountColour(shot, s.window, kBestLine) + CountColour(shot, s.window, kBestText), 1000u);

  // A run in full (Enter) names its kind.
  EXPECT_TRUE(WaitForScreen(program, s.window, kKeypadEnter, [&](const Screenshot& next) {
    return CountColour(next, s.window, kSelected) == 0;
  }));
  SaveScreenshot("record-latest");

  ASSERT_TRUE(WebkitProgram::RequestClose(s.id));
  EXPECT_EQ(program.WaitForExit(), 0);
  // The page's selects all ran, in the words that meet the host's indexes:
  // no database error on the way.
  const std::string out = program.Stdout();
  EXPECT_EQ(out.find("ERROR:"), std::string::npos) << out.substr(0, 2000);
  EXPECT_NE(out.find("TableGetOne: SELECT count(CASE WHEN substr(date_time,1,10)="), std::string::npos);
  EXPECT_NE(out.find(NarrowFromUtf8(
                "WHERE category=5 AND typedesc='限时测试5分钟12位' AND id IS id ORDER BY score DESC, id LIMIT 1")),
            std::string::npos);
}

}  // namespace
}  // namespace vorlix::test
