// The exams and the everyday screens of the packed page application in the
// real engine, typed on the keypad with xdotool: voucher flipping answered
// (a question right, one wrong) and read back with the sqlcipher shell; a
// deletion cancelled; the English interface kept across a restart.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge/text_conversion.h"
#include "db/user_database.h"
#include "tests/support/sqlcipher_shell.h"
#include "tests/webapp/webapp_program.h"
#include "tests/support/webkit_program.h"

namespace vorlix::test {
namespace {

std::string Keys(const std::string& text) { return KeypadKeys(text); }

void Press(unsigned long window, const std::string& keys) { PressKeys(window, keys); }

std::string Sql(const WebkitProgram& program, const std::string& sql) {
  bool ok = false;
  const std::string out = RunSql(program, sql, &ok);
  EXPECT_TRUE(ok) << sql;
  return out;
}

Started Start(WebkitProgram& program) { return StartWithWindow(program); }

// The voucher's red frame (the flipping screen's booklet page), and the
// frame of a question over the screen (leave the run? hand in?).
constexpr std::uint32_t kVoucherFrame = kWarning;
constexpr std::uint32_t kAskFrame = kWarning;

bool Flipping(const Screenshot& shot, const WindowGeometry& window) {
  return CountColour(shot, window, kVoucherFrame) > 3000;
}

struct Question {
  int line = 0, first = 0, last = 0;
  std::string answer;
  std::vector<std::string> amounts;
};

// What the screen asks at the n-th run of the booklet, from the page's own
// model (the Node tests hold the model to the exams' rules).
std::vector<Question> Sheet(const std::string& booklet, int n, int count) {
  const std::string out = RunCommand(std::string(VORLIX_NODE) + " " + VORLIX_SOURCE_DIR +
                                     "/tests/webapp/flip_sheet.js " + Quoted(booklet) + " " + std::to_string(n) +
                                     " " + std::to_string(count));
  std::vector<Question> sheet;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    Question q;
    words >> q.line >> q.first >> q.last >> q.answer;
    for (std::string a; words >> a;) q.amounts.push_back(a);
    sheet.push_back(q);
  }
  return sheet;
}

// Menu key "*": a sheet of questions on the booklet named in the settings.
// The first question's twenty amounts are added right; the second's third
// page is typed as 1.00; Enter hands in each, "*" the sheet.
TEST(ExamScreens, VoucherFlippingStoresTheRightAndTheWrongTotal) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  const std::vector<Question> sheet = Sheet("中国人民银行", 0, 2);
  ASSERT_EQ(sheet.size(), 2u);
  ASSERT_EQ(sheet[0].amounts.size(), 20u);

  ASSERT_TRUE(WaitForScreen(program, s.window, Keys("*"),
                            [&](const Screenshot& shot) { return Flipping(shot, s.window); }))
      << program.Stderr();
  SaveScreenshot("flip");
  std::string first, second;
  int typed = 0;
  for (const std::string& a : sheet[0].amounts) first += a + "+", typed += static_cast<int>(a.size());
  for (std::size_t i = 0; i < sheet[1].amounts.size(); ++i) {
    const std::string a = i == 2 ? "1.00" : sheet[1].amounts[i];
    second += a + "+";
    typed += static_cast<int>(a.size());
  }
  Press(s.id, Keys(first + "\n"));
  Press(s.id, Keys(second.substr(0, second.size() / 2)));
  SaveScreenshot("flip-adding");
  // "/" (and "*" below) ask first: a key other than Enter goes back to the
  // sheet and is not typed (the stored keystrokes count no 5); Enter hands
  // it in.
  const std::size_t frame = CountColour(TakeScreenshot(program.path()), s.window, kAskFrame);
  auto asking = [&](const Screenshot& shot) { return CountColour(shot, s.window, kAskFrame) > frame + 3000; };
  Press(s.id, Keys("/"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", asking)) << program.Stderr();
  SaveScreenshot("flip-leave-asks");
  Press(s.id, Keys("5"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    return !asking(shot) && Flipping(shot, s.window);
  }));
  Press(s.id, Keys(second.substr(second.size() / 2) + "\n"));
  Press(s.id, Keys("*"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", asking)) << program.Stderr();
  SaveScreenshot("flip-hand-in-asks");
  Press(s.id, Keys("5"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    return !asking(shot) && Flipping(shot, s.window);
  }));
  EXPECT_TRUE(program.Records().empty());
  Press(s.id, Keys("*"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", asking));
  Press(s.id, Keys("\n"));

  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("翻打传票"))) << program.Stderr();
  std::map<std::string, std::string> row = LastRecord(program);
  ExpectColumns(row, {{"category", "7"}, {"score", "1.0"}, {"errnum", "1"}, {"rate", "50.0"},
                     {"piaonum", "40"}, {"totalnum", std::to_string(typed)}, {"bknum", "0"}});
  // Each question's pages, its right total, the total handed in and the
  // pages it got wrong, in the host's table of questions.
  const std::string wrongPage = std::to_string(sheet[1].first + 2);
  std::string entered = sheet[1].answer;
  {
    // The second total: the right one less the third page's amount, plus 1.00.
    auto cents = [](const std::string& a) { return std::stoll(a.substr(0, a.find('.'))) * 100 + std::stoll(a.substr(a.find('.') + 1)); };
    const long long c = cents(sheet[1].answer) - cents(sheet[1].amounts[2]) + 100;
    entered = std::to_string(c / 100) + "." + (c % 100 < 10 ? "0" : "") + std::to_string(c % 100);
  }
  std::ostringstream want;
  want << "1|" << sheet[0].line << "|" << sheet[0].first << "|" << sheet[0].last << "|" << sheet[0].answer << "|"
       << sheet[0].answer << "|\n"
       << "2|" << sheet[1].line << "|" << sheet[1].first << "|" << sheet[1].last << "|" << sheet[1].answer << "|"
       << entered << "|" << wrongPage << "\n";
  EXPECT_EQ(Sql(program, "select num,line,first_page,last_page,answer,entered,wrong from questions where record_id=" +
                             row["id"] + " order by num;\n"),
            want.str());
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return !Flipping(shot, s.window); }));
  SaveScreenshot("flip-result");
}

bool Drilling(const Screenshot& shot, const WindowGeometry& window) {
  return CountColour(shot, window, kBlue) > 6000;
}

bool OnMenu(const Screenshot& shot, const WindowGeometry& window) {
  return CountColour(shot, window, kBlue) > 1000 && CountColour(shot, window, kWhite) > 20000 &&
         !Drilling(shot, window);
}

// Esc or "/" in a run: with no key typed it leaves at once; with keys typed
// it asks first. Any key but Enter goes back to the run as it was: that key
// is not typed and the clock stood while it asked (the stored run is as
// long as its typing, not the three seconds of the question); Enter leaves
// and stores nothing.
TEST(ExamScreens, LeavingARunWithKeysTypedAsksFirst) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  Sql(program, "update configs set definenums='1234 5678 90';\n");
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnMenu(shot, s.window); }));
  auto drilling = [&](const Screenshot& shot) { return Drilling(shot, s.window); };
  auto asking = [&](const Screenshot& shot) { return CountColour(shot, s.window, kAskFrame) > 3000; };
  auto menu = [&](const Screenshot& shot) { return OnMenu(shot, s.window) && !asking(shot); };

  Press(s.id, Keys("3"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", drilling)) << program.Stderr();
  Press(s.id, Keys("/"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", menu)) << "no key typed: back at once";

  Press(s.id, Keys("3"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", drilling));
  Press(s.id, Keys("12/"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", asking));
  SaveScreenshot("leave-asks");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  Press(s.id, Keys("9"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    return drilling(shot) && !asking(shot);
  }));
  SaveScreenshot("leave-went-back");
  Press(s.id, Keys("34\n5678\n90\n"));
  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("自定义数字"))) << program.Stderr();
  std::map<std::string, std::string> row = LastRecord(program);
  ExpectColumns(row, {{"totalnum", "10"}, {"errnum", "0"}, {"bknum", "0"}});
  EXPECT_LE(std::stoi(row["totalsec"]), 2) << "the question's time counted";

  // Escape asks as "/" does; Enter leaves without storing.
  Press(s.id, " Escape");
  ASSERT_TRUE(WaitForScreen(program, s.window, "", menu));
  Press(s.id, Keys("3"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", drilling));
  Press(s.id, Keys("1") + " Escape");
  ASSERT_TRUE(WaitForScreen(program, s.window, "", asking));
  Press(s.id, Keys("\n"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", menu));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Sql(program, "select count(*) from records;\n"), "1\n");
}

// The row in hand stays in sight, its typed line growing with each group
// of keys typed (typed keys show in the colours of right and wrong keys),
// however far the run has gone: rows of 60 digits wrapping over several
// lines (the sixth after five), and the course's eight rows of 12 (the
// seventh and eighth after six).
TEST(ExamScreens, TheRowInHandStaysInView) {
  const struct {
    const char* name;
    const char* sql;
    char menu;
    int length, before, checked, group;
  } kCases[] = {
      {"sixty-digits", "update configs set diy_len=60;\n", '1', 60, 5, 1, 20},
      {"course", "", '-', 12, 6, 2, 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WebappProgram program;
    const Started s = Start(program);
    ASSERT_NE(s.id, 0u) << program.Stderr();
    if (*c.sql) Sql(program, c.sql);
    ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnMenu(shot, s.window); }));
    Press(s.id, Keys(std::string(1, c.menu)));
    ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return Drilling(shot, s.window); }));
    const std::string row(c.length, '5');
    std::string rows;
    for (int r = 0; r < c.before; ++r) rows += row + "\n";
    Press(s.id, Keys(rows));
    auto typedInk = [&]() {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      const Screenshot shot = TakeScreenshot(program.path());
      return CountColour(shot, s.window, kRightInk) + CountColour(shot, s.window, kWarning);
    };
    for (int r = c.before + 1; r <= c.before + c.checked; ++r) {
      for (int at = 0; at < c.length; at += c.group) {
        const std::size_t before = typedInk();
        Press(s.id, Keys(std::string(c.group, '5')));
        EXPECT_GT(typedInk(), before + 50) << "keys " << at + 1 << " to " << at + c.group << " of row " << r
                                            << " not in sight";
      }
      SaveScreenshot(std::string(c.name) + "-row" + std::to_string(r));
      if (r < c.before + c.checked) Press(s.id, Keys("\n"));
    }
  }
}

std::string Count(const WebkitProgram& program) { return Sql(program, "select group_concat(id) from records;\n"); }

// "." on the history asks first: any key but Enter keeps the run; "."
// then Enter deletes the selected one (the newest) and only it.
TEST(ExamScreens, ASingleDeletionAsksAndCancelledKeepsTheRun) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  Sql(program, kInsertRuns +
                   "values (1, 10, 60, 90, 54, 10, 1, 0, '7', 'one'), "
                   "(1, 12, 70, 95, 66.5, 12, 1, 0, '3', 'two');\n");
  ASSERT_TRUE(WaitForScreen(program, s.window, "83", [&](const Screenshot& shot) {
    return CountColour(shot, s.window, kSelected) > 2000;
  })) << program.Stderr();
  ASSERT_TRUE(WaitForScreen(program, s.window, Keys("."), [&](const Screenshot& shot) {
    return CountColour(shot, s.window, kDoomed) > 2000;
  }));
  SaveScreenshot("history-confirm-one");
  EXPECT_EQ(Count(program), "1,2\n");
  ASSERT_TRUE(WaitForScreen(program, s.window, "84", [&](const Screenshot& shot) {
    return CountColour(shot, s.window, kDoomed) == 0 && CountColour(shot, s.window, kSelected) > 2000;
  }));
  SaveScreenshot("history-kept");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Count(program), "1,2\n");

  Press(s.id, Keys(".\n"));
  std::string left;
  for (int look = 0; look < 300 && (left = Count(program)) != "1\n"; ++look) TakeScreenshot(program.path());
  EXPECT_EQ(left, "1\n");
}

// The flipping screen's running tape, right of the voucher below the
// adding machine: its pixels in the text's colour.
std::size_t TapeInk(const Screenshot& shot, const WindowGeometry& w) {
  std::size_t n = 0;
  for (int y = w.y + 232; y < w.y + 400; ++y) {
    for (int x = w.x + 680; x < w.x + 1180; ++x) n += shot.Pixel(x, y) == kInk;
  }
  return n;
}

// The everyday keys as their screens say: Esc from a run's detail goes
// back to the list; in the settings a digit typed into a full number
// starts it over (99, then 6 0, is 60) and Enter saves and goes back to
// the menu; the flipping tape, hidden in the settings, is not drawn.
TEST(ExamScreens, EverydayKeysDoWhatTheScreensSay) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  Sql(program, kInsertRuns + "values (1, 10, 60, 90, 54, 10, 1, 0, '7', 'one');\n");
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnMenu(shot, s.window); }));
  auto listed = [&](const Screenshot& shot) { return CountColour(shot, s.window, kSelected) > 2000; };
  Press(s.id, Keys("4"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", listed)) << program.Stderr();
  Press(s.id, Keys("\n"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return !listed(shot); }));
  Press(s.id, " Escape");
  ASSERT_TRUE(WaitForScreen(program, s.window, "", listed)) << "Esc from the detail left the list";
  SaveScreenshot("detail-back-to-list");

  Press(s.id, " Escape" + Keys("6"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return ShowsSettings(shot, s.window); }));
  Press(s.id, Keys("9960\n"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnMenu(shot, s.window); }));
  SaveScreenshot("settings-saved-menu");
  EXPECT_EQ(Sql(program, "select diy_len from configs;\n"), "60\n");

  // The tape shown (the default), then hidden: "+" thirteen times from the
  // row length to the tape's choice, 6 for the next one.
  Press(s.id, Keys("*12.5+"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return TapeInk(shot, s.window) > 50; }));
  Press(s.id, " Escape" + Keys("\n6"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return ShowsSettings(shot, s.window); }));
  Press(s.id, Keys("+++++++++++++6\n*12.5+"));
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    return Flipping(shot, s.window) && !OnMenu(shot, s.window);
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const Screenshot hidden = TakeScreenshot(program.path());
  SaveScreenshot("flip-without-tape");
  EXPECT_EQ(TapeInk(hidden, s.window), 0u);
}

// The header strip of the window (title and hint): the interface's
// language shows there on every screen.
std::vector<std::uint32_t> Header(const Screenshot& shot, const WindowGeometry& window) {
  std::vector<std::uint32_t> pixels;
  for (int y = window.y; y < window.y + 46; ++y) {
    for (int x = window.x; x < window.x + window.width; ++x) pixels.push_back(shot.Pixel(x, y));
  }
  return pixels;
}


// Settings (menu key 6): "+" five times to the language, 6 for the next
// one, Enter saves, Escape goes back to the menu.
const std::string kNextLanguage = " 85" + Keys("+++++") + " 85 104 Escape";

// The theme in hand shows while it is chosen, before it is saved; leaving
// the settings without saving puts the saved one back.
TEST(ExamScreens, ThemeShowsWhileChosenAndGoesBackUnsaved) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnMenu(shot, s.window); }));
  // Settings, "+" three times to the theme, 6 for the next one: dark.
  Press(s.id, Keys("6+++") + " 85");
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    return CountColour(shot, s.window, kDarkPage) > 100000;
  })) << program.Stderr();
  SaveScreenshot("theme-preview");
  bool ok = false;
  EXPECT_EQ(RunSql(program, "SELECT backgroud FROM configs;", &ok), "0\n") << "nothing saved yet";
  // Esc asks about the change, Esc again leaves without it: light again.
  Press(s.id, " Escape Escape");
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    return OnMenu(shot, s.window) && CountColour(shot, s.window, kDarkPage) == 0;
  })) << program.Stderr();
}

// The language chosen in the settings is kept in the engine's local storage
// beside the program: after a restart the header is the English one still.
// The language is kept in userdata.db: it comes along when the file alone
// goes to another program folder, with no engine data beside it. The host's
// window title follows it, at once and at the next start.
TEST(ExamScreens, EnglishIsChosenAndKeptAfterARestart) {
  WebappProgram program;
  Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  std::vector<std::uint32_t> chinese, english;
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    chinese = Header(shot, s.window);
    return OnMenu(shot, s.window);
  }));
  SaveScreenshot("language-zh");
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnMenu(shot, s.window); }));
  Press(s.id, kNextLanguage);
  // The same header twice in a row: the new language drawn whole.
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    const std::vector<std::uint32_t> seen = Header(shot, s.window);
    const bool settled = OnMenu(shot, s.window) && seen != chinese && seen == english;
    english = seen;
    return settled;
  })) << program.Stderr();
  SaveScreenshot("language-en");
  // The host's window title follows the page's language at once.
  std::string title;
  for (int look = 0; look < 100 && title != kWebappTitleEnglish; ++look) {
    title = RunCommand("xdotool getwindowname " + std::to_string(s.id));
    if (!title.empty() && title.back() == '\n') title.pop_back();
    if (title != kWebappTitleEnglish) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(title, kWebappTitleEnglish);
  ASSERT_TRUE(WebkitProgram::RequestClose(s.id));
  ASSERT_EQ(program.WaitForExit(), 0) << program.Stderr();
  bool ok = false;
  EXPECT_EQ(RunSql(program, "SELECT value FROM settings WHERE name='lang';", &ok), "en\n");
  EXPECT_TRUE(ok);

  WebappProgram again;
  std::filesystem::copy_file(program.path("userdata.db"), again.path("userdata.db"));
  ASSERT_FALSE(std::filesystem::exists(again.path("webview-data")));
  // Started in English: its window has the English title from the start.
  s = StartWithWindow(again, kWebappTitleEnglish);
  ASSERT_NE(s.id, 0u) << again.Stderr();
  std::vector<std::uint32_t> restarted;
  EXPECT_TRUE(WaitForScreen(again, s.window, "", [&](const Screenshot& shot) {
    restarted = Header(shot, s.window);
    return OnMenu(shot, s.window) && restarted == english;
  }));
  SaveScreenshot("language-en-restarted");
  EXPECT_NE(restarted, chinese);
}

// The booklets' English names are long: the setting's field wraps and shows
// the name whole, its choice arrows with it. Measured as the height of the
// field in hand (its light blue) in the settings' first column: one line cut
// "Industrial and Commercial Bank of China" to "Industrial and Comm…".
TEST(ExamScreens, LongBookletNameShowsWholeInItsField) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnMenu(shot, s.window); }));
  Press(s.id, kNextLanguage);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Settings, "+" twice to the booklet, 6 for the next one: the second bank's.
  Press(s.id, " 85" + Keys("++") + " 85");
  int height = 0;
  EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) {
    if (!ShowsSettings(shot, s.window)) return false;
    height = 0;
    for (int y = s.window.y; y < s.window.y + s.window.height; ++y) {
      int selected = 0;
      for (int x = s.window.x + 30; x < s.window.x + 380; ++x) selected += shot.Pixel(x, y) == kSelected ? 1 : 0;
      height += selected > 20 ? 1 : 0;
    }
    return height > 60;
  })) << "the field in hand is " << height << " px high";
  SaveScreenshot("settings-en-long-booklet");
}

// The contrast of the text to type, the typed text (right and wrong) and
// the next key's frame, measured by tests/support/contrast.js from the
// screenshot; boxes in the window, where the drill's layout puts them in a
// 1200x700 window: a row ahead, the right keys typed, the wrong one, and the
// left edge of key 7's frame (the next key after typing 4 5 9 for 4567...).
std::map<std::string, double> Contrasts(const std::string& png, const WindowGeometry& w, const std::string& name) {
  const struct { const char* box; int x, y, width, height; } kBoxes[] = {
      {"want", 46, 296, 170, 38}, {"typed", 60, 203, 40, 38}, {"wrong", 100, 203, 22, 38},
      {"nextkey", 858, 200, 12, 58}};
  std::string command = std::string(VORLIX_NODE) + " " + VORLIX_SOURCE_DIR + "/tests/support/contrast.js " +
                        Quoted(png) + " --mark " + Quoted(png.substr(0, png.size() - 4) + "-boxes.png");
  for (const auto& b : kBoxes) {
    command += " " + std::string(b.box) + "=" + std::to_string(w.x + b.x) + "," + std::to_string(w.y + b.y) + "," +
               std::to_string(b.width) + "," + std::to_string(b.height);
  }
  int status = 0;
  const std::string out = RunCommand(command, &status);
  EXPECT_EQ(status, 0) << command;
  Json::Value figures;
  std::istringstream in(out);
  std::map<std::string, double> ratios;
  if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &figures, nullptr)) return ratios;
  for (const auto& b : kBoxes) {
    const Json::Value& f = figures[b.box];
    ratios[b.box] = f["ratio"].asDouble();
    std::cout << "contrast " << name << " " << b.box << ": " << f["ink"].asString() << " on "
              << f["background"].asString() << " = " << f["ratio"].asDouble() << ":1\n";
  }
  return ratios;
}

// Looks at a program's screens in every theme (light, dark, eye-care green,
// a picture) and both languages: the settings and the menu of each are
// saved as `name`-LANG-THEME-..., then `each` runs from the menu (and ends
// there) with that prefix.
void InEveryThemeAndLanguage(WebappProgram& program, const Started& s, const std::string& name,
                             const std::function<void(const std::string& lang, int theme, const std::string& at)>& each) {
  const std::string picture = program.path("background.png");
  RunCommand("convert -size 1200x700 plasma:steelblue-wheat -blur 0x6 " + Quoted(picture));
  Sql(program, "update configs set definenums='45678901 23456789 01234567 89012345 67890123 45678901 23456789', "
               "user_bgimg='" + picture + "';\n");
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnMenu(shot, s.window); }));
  const char* const kThemes[] = {"light", "dark", "green", "picture"};
  for (const std::string lang : {"zh", "en"}) {
    if (lang == "en") Press(s.id, kNextLanguage);
    for (int theme = 0; theme < 4; ++theme) {
      const std::string at = name + "-" + lang + "-" + kThemes[theme] + "-";
      // Settings: "+" three times to the theme, 6 for the next one, Enter.
      if (lang == "en" || theme > 0) {
        Press(s.id, " 85" + Keys("+++") + " 85 104");
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        SaveScreenshot(at + "settings");
      }
      Press(s.id, " Escape");
      std::this_thread::sleep_for(std::chrono::milliseconds(350));
      SaveScreenshot(at + "menu");
      each(lang, theme, at);
    }
  }
}

// A screen's screenshot once the keys that reach it are pressed.
std::string Shot(const Started& s, const std::string& name, const std::string& keys) {
  Press(s.id, keys);
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  return SaveScreenshot(name);
}

// Every everyday screen in every theme and both languages, saved as PNGs
// to be looked at; on the drill the contrast of what is typed and of the
// next key's frame is at least 4.5:1 (WCAG AA).
TEST(ExamScreens, EveryScreenInEveryThemeAndBothLanguages) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  const std::string rows = "45678901\n23456789\n01234567\n89012345\n67890123\n45678901\n23456789\n";
  auto shot = [&](const std::string& name, const std::string& keys) { return Shot(s, name, keys); };
  InEveryThemeAndLanguage(program, s, "gallery", [&](const std::string& lang, int theme, const std::string& at) {
    const std::uint32_t accent = theme == 1 ? kDarkBlue : kBlue;
    Press(s.id, Keys("3") + Keys("459"));
    EXPECT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& screen) {
      return CountColour(screen, s.window, accent) > 4000;
    })) << at;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::string drill = SaveScreenshot(at + "drill");
    const std::string label = at.substr(std::string("gallery-").size(), at.size() - std::string("gallery-").size() - 1);
    for (const auto& [box, ratio] : Contrasts(drill, s.window, label)) EXPECT_GE(ratio, 4.5) << at << box;
    shot(at + "summary", " 22 22 22" + Keys(rows));
    shot(at + "timed", " Escape" + Keys("+123"));
    shot(at + "leave-asks", " Escape");
    shot(at + "voucher", Keys("\n2"));
    shot(at + "lessons", " Escape" + Keys("-"));
    shot(at + "course", Keys("\n"));
    shot(at + "weak", " Escape" + Keys("0"));
    shot(at + "flip", " Escape" + Keys("*") + Keys("12.5+"));
    shot(at + "flip-hand-in-asks", Keys("*"));
    shot(at + "flip-result", Keys("\n"));
    shot(at + "history", " Escape" + Keys("4"));
    shot(at + "record", Keys("\n"));
    shot(at + "errors", " Escape Escape" + Keys("5"));
    shot(at + "about", " Escape" + Keys("8"));
    Press(s.id, " Escape" + Keys("7"));
    for (int look = 0; look < 50 && !program.EscapeWindows(lang == "en" ? "Save file" : "保存文件"); ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    shot(at + "export", "");
    shot(at + "settings", " Escape" + Keys("6"));
    Press(s.id, " Escape");
  });
}

// The class exam's screens in every theme and both languages, beside the
// test above so that the two run side by side: the hub, the make-exam form,
// a sitting of each kind (the flipping sheet handed in at once adds its
// result), each exam's ranking and a student's detail, over a class's
// folders of result files made by the page's own model.
TEST(ExamScreens, ClassExamScreensInEveryThemeAndBothLanguages) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  TempDir shared;
  int status = 0;
  RunCommand(std::string(VORLIX_NODE) + " " + VORLIX_SOURCE_DIR + "/tests/webapp/exam_folder.js " +
                 Quoted(shared.path().string()),
             &status);
  ASSERT_EQ(status, 0);
  const std::string flipExam = (shared.path() / "flip" / "exam.vxexam").string();
  const std::string timedExam = (shared.path() / "timed" / "exam.vxexam").string();
  auto shot = [&](const std::string& name, const std::string& keys) { return Shot(s, name, keys); };
  InEveryThemeAndLanguage(program, s, "gallery", [&](const std::string& lang, int theme, const std::string& at) {
    // The host's dialogs speak the interface's language.
    const std::string chooseFile = lang == "en" ? "Choose a file" : "请选择文件";
    shot(at + "class-exam", Keys("."));
    shot(at + "exam-make", Keys("1"));
    const std::string student = std::to_string(201 + (lang == "en" ? 4 : 0) + theme);
    Press(s.id, " Escape" + Keys("."));
    EXPECT_TRUE(AnswerDialog(program, s.id, Keys("2"), chooseFile, "ctrl+l", flipExam)) << at;
    shot(at + "exam-sit", Keys(student));
    shot(at + "exam-sit-flip", Keys("\n") + Keys("12.5+"));
    shot(at + "exam-sit-hand-in-asks", Keys("*"));
    shot(at + "exam-sat-flip", Keys("\n"));
    Press(s.id, " Escape" + Keys("."));
    EXPECT_TRUE(AnswerDialog(program, s.id, Keys("3"), chooseFile, "ctrl+l", flipExam)) << at;
    shot(at + "exam-rank-flip", "");
    shot(at + "exam-rank-flip-detail", Keys("+\n"));
    Press(s.id, " Escape" + Keys("."));
    EXPECT_TRUE(AnswerDialog(program, s.id, Keys("2"), chooseFile, "ctrl+l", timedExam)) << at;
    shot(at + "exam-sit-timed", Keys(student + "\n") + Keys("123"));
    shot(at + "exam-sit-timed-leave-asks", " Escape");
    Press(s.id, Keys("\n"));
    Press(s.id, Keys("."));
    EXPECT_TRUE(AnswerDialog(program, s.id, Keys("3"), chooseFile, "ctrl+l", timedExam)) << at;
    shot(at + "exam-rank-timed", "");
    shot(at + "exam-rank-timed-detail", Keys("\n"));
    Press(s.id, " Escape");
  });
}

// A class's exam with nothing but files, each party in a program folder of
// its own: the teacher makes the exam file (menu ".", 1, the class code,
// Enter, the save dialog) into the class's shared folder; two students open
// it (".", 2), type their numbers and sit the same voucher-flipping sheet,
// one answering a question right, the other two; their result files land
// beside the exam file. The teacher's ranking (".", 3) reads them, sets an
// edited copy apart on the screen, and its table is saved as CSV (3).
namespace fs = std::filesystem;

std::vector<fs::path> ResultFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".vxresult") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

Json::Value JsonFile(const fs::path& path) {
  Json::Value value;
  std::istringstream in(ReadFileBytes(path.string()));
  in >> value;
  return value;
}

// Waits for the menu, then presses `keys` that reach the screen a dialog
// comes from.
void ToScreen(WebappProgram& program, const Started& s, const std::string& keys) {
  ASSERT_TRUE(WaitForScreen(program, s.window, "", [&](const Screenshot& shot) { return OnMenu(shot, s.window); }))
      << program.Stderr();
  Press(s.id, keys);
}

// A student sits the exam: opens the file, types the number, answers the
// first `right` questions of the sheet right and hands in the sheet ("*",
// then Enter to the question it asks).
void Sit(const fs::path& exam, const std::string& number, const std::vector<Question>& sheet, std::size_t right) {
  WebappProgram student;
  const Started s = Start(student);
  ASSERT_NE(s.id, 0u) << student.Stderr();
  ToScreen(student, s, Keys("."));
  ASSERT_TRUE(AnswerDialog(student, s.id, Keys("2"), "请选择文件", "ctrl+l", exam.string())) << student.Stderr();
  Press(s.id, Keys(number));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  SaveScreenshot("class-exam-sit-" + number);
  Press(s.id, Keys("\n"));
  ASSERT_TRUE(WaitForScreen(student, s.window, "", [&](const Screenshot& shot) { return Flipping(shot, s.window); }))
      << student.Stderr();
  std::string typed;
  for (std::size_t q = 0; q < right; ++q) {
    for (const std::string& a : sheet[q].amounts) typed += a + "+";
    typed += "\n";
  }
  const std::size_t before = ResultFiles(exam.parent_path()).size();
  Press(s.id, Keys(typed + "*\n"));  // "*" asks first; Enter hands in the sheet
  for (int look = 0; look < 300 && ResultFiles(exam.parent_path()).size() == before; ++look) TakeScreenshot(student.path());
  SaveScreenshot("class-exam-sat-" + number);
  EXPECT_EQ(ResultFiles(exam.parent_path()).size(), before + 1) << student.Stderr();
  // The sitting is in the student's own history too, as an exam's run.
  const std::map<std::string, std::string> row = LastRecord(student);
  EXPECT_EQ(row.count("typedesc") ? row.at("typedesc") : "", NarrowFromUtf8("考试翻打传票"));
  EXPECT_EQ(row.count("score") ? row.at("score") : "", std::to_string(right) + ".0");
  ASSERT_TRUE(WebkitProgram::RequestClose(s.id));
  EXPECT_EQ(student.WaitForExit(), 0);
}

TEST(ClassExam, MadeSatByTwoStudentsAndRankedFromTheirFiles) {
  TempDir shared;
  const fs::path exam = shared.path() / "exam.vxexam";
  {
    WebappProgram teacher;
    const Started t = Start(teacher);
    ASSERT_NE(t.id, 0u) << teacher.Stderr();
    ToScreen(teacher, t, Keys(".1") + Keys("2027"));
    ASSERT_TRUE(AnswerDialog(teacher, t.id, Keys("\n"), "保存文件", "", exam.string())) << teacher.Stderr();
    for (int look = 0; look < 300 && !fs::exists(exam); ++look) TakeScreenshot(teacher.path());
    SaveScreenshot("class-exam-made");
    ASSERT_TRUE(WebkitProgram::RequestClose(t.id));
    EXPECT_EQ(teacher.WaitForExit(), 0);
  }
  ASSERT_TRUE(fs::exists(exam));
  const Json::Value made = JsonFile(exam);
  EXPECT_EQ(made["format"].asString(), "vorlix-exam");
  EXPECT_EQ(made["class"].asString(), "2027");
  EXPECT_EQ(made["kind"].asString(), "flip");
  EXPECT_EQ(made["key"].asString().size(), 64u);
  const std::vector<Question> sheet = Sheet(made["booklet"].asString(), made["sheet"].asInt(), 2);
  ASSERT_EQ(sheet.size(), 2u);

  Sit(exam, "101", sheet, 1);
  Sit(exam, "102", sheet, 2);
  const std::vector<fs::path> results = ResultFiles(shared.path());
  ASSERT_EQ(results.size(), 2u);
  // Both sat the same sheet: the same questions, each total right.
  const Json::Value first = JsonFile(results[0]), second = JsonFile(results[1]);
  EXPECT_EQ(first["student"].asString(), "101");
  EXPECT_EQ(second["student"].asString(), "102");
  EXPECT_EQ(first["figures"]["right"].asInt(), 1);
  EXPECT_EQ(second["figures"]["right"].asInt(), 2);
  for (int q = 0; q < 2; ++q) {
    const Json::Value& item = second["items"][q];
    EXPECT_EQ(item["first"].asInt(), sheet[q].first);
    EXPECT_EQ(item["line"].asInt(), sheet[q].line);
    EXPECT_EQ(item["entered"].asString(), sheet[q].answer);
  }
  for (const char* member : {"line", "first", "last", "answer"}) {
    EXPECT_EQ(first["items"][0][member], second["items"][0][member]) << member;
  }

  WebappProgram teacher;
  const Started t = Start(teacher);
  ASSERT_NE(t.id, 0u) << teacher.Stderr();
  ToScreen(teacher, t, Keys("."));
  ASSERT_TRUE(AnswerDialog(teacher, t.id, Keys("3"), "请选择文件", "ctrl+l", exam.string())) << teacher.Stderr();
  std::size_t flaggedBefore = 0;
  ASSERT_TRUE(WaitForScreen(teacher, t.window, "", [&](const Screenshot& shot) {
    flaggedBefore = CountColour(shot, t.window, kVoucherFrame);
    return CountColour(shot, t.window, kSelected) > 2000;  // the first place's row
  })) << teacher.Stderr();
  SaveScreenshot("class-exam-ranking");

  // 101 raises their right totals in a text editor: the copy fails its check.
  std::string edited = ReadFileBytes(results[0].string());
  const std::size_t at = edited.find("\"right\": 1");
  ASSERT_NE(at, std::string::npos) << edited;
  edited.replace(at, 10, "\"right\": 9");
  WriteFileBytes((shared.path() / "2027-101-edited.vxresult").string(), edited);
  ASSERT_TRUE(AnswerDialog(teacher, t.id, Keys("1"), "选择文件夹", "ctrl+l", shared.path().string() + "/"))
      << teacher.Stderr();
  EXPECT_TRUE(WaitForScreen(teacher, t.window, "", [&](const Screenshot& shot) {
    return CountColour(shot, t.window, kVoucherFrame) > flaggedBefore + 80;  // the line set apart, its red bar
  })) << "the edited file is not named on the screen";
  SaveScreenshot("class-exam-ranking-edited");

  // Enter alone in the save dialog: the offered name, beside the results.
  auto csvs = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(shared.path())) {
      if (entry.path().extension() == ".csv") found.push_back(entry.path());
    }
    return found;
  };
  ASSERT_TRUE(AnswerDialog(teacher, t.id, Keys("3"), "保存文件", "", "")) << teacher.Stderr();
  for (int look = 0; look < 300 && csvs().empty(); ++look) TakeScreenshot(teacher.path());
  ASSERT_EQ(csvs().size(), 1u) << "the table is not beside the results";
  const fs::path csv = csvs()[0];
  EXPECT_EQ(csv.filename().string().rfind("排名-2027-", 0), 0u) << csv;
  const std::string table = ReadFileBytes(csv.string());
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }();
  ASSERT_EQ(lines.size(), 3u) << table;
  EXPECT_EQ(lines[0], NarrowFromUtf8("名次,学号,答对,已答,耗时(s),翻页,正确率(%)\r"));
  EXPECT_EQ(lines[1].rfind("1,102,2,2,", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("2,101,1,1,", 0), 0u) << lines[2];
  const auto endsWith = [](const std::string& line, const std::string& end) {
    return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_TRUE(endsWith(lines[1], ",40,100.00\r")) << lines[1];
  EXPECT_TRUE(endsWith(lines[2], ",20,100.00\r")) << lines[2];
  ASSERT_TRUE(WebkitProgram::RequestClose(t.id));
  EXPECT_EQ(teacher.WaitForExit(), 0);
}

// A timed test as a class exam, made on the teacher's screen (the kind
// changed from voucher flipping: the timed test's own fields filled) and sat
// by two students at once, each in a program folder of their own, one in
// English: each types the first rows the exam's seed gives every sitter
// (the first three, the second two), and the minute ends each sitting by
// itself. Both result files hold those rows as wanted and typed; each
// summary is the exam's own (no practice target's verdict); the ranking
// read from the shared folder ranks both, saved as CSV.
struct Sitter {
  std::string number, lang;
  std::size_t rows;
  WebappProgram program;
  Started s;
};

void Raise(const Started& s) { RunCommand("xdotool windowraise " + std::to_string(s.id)); }

TEST(ClassExam, TimedTestSatByTwoStudentsAtOnceGivesBothTheSeededRows) {
  TempDir shared;
  const fs::path exam = shared.path() / "timed.vxexam";
  // The three programs start together; each is raised while its screen is looked at.
  WebappProgram teacher;
  Sitter sitters[2];
  sitters[0].number = "71", sitters[0].lang = "en", sitters[0].rows = 3;
  sitters[1].number = "72", sitters[1].lang = "zh", sitters[1].rows = 2;
  teacher.Start();
  for (Sitter& t : sitters) t.program.Start();
  Started made;
  made.id = teacher.WaitForWindow(kWebappTitle);
  ASSERT_NE(made.id, 0u) << teacher.Stderr();
  made.window = teacher.Geometry(made.id);
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");
  Raise(made);
  // The kind (6: the timed test), the class, the minutes down to 1.
  ToScreen(teacher, made, Keys(".1") + Keys("-6+7+444"));
  ASSERT_TRUE(AnswerDialog(teacher, made.id, Keys("\n"), "保存文件", "", exam.string())) << teacher.Stderr();
  for (int look = 0; look < 300 && !fs::exists(exam); ++look) TakeScreenshot(teacher.path());
  SaveScreenshot("class-exam-timed-made");
  ASSERT_TRUE(fs::exists(exam)) << "no exam file made";
  const Json::Value fields = JsonFile(exam);
  EXPECT_EQ(fields["kind"].asString(), "timed");
  EXPECT_EQ(fields["class"].asString(), "7");
  EXPECT_EQ(fields["minutes"].asInt(), 1);
  EXPECT_EQ(fields["content"].asString(), "digits");
  EXPECT_EQ(fields["length"].asInt(), std::stoi(Sql(teacher, "select diy_len from configs;\n")));
  ASSERT_TRUE(WebkitProgram::RequestClose(made.id));
  EXPECT_EQ(teacher.WaitForExit(), 0);

  std::vector<std::string> rows;
  std::istringstream out(RunCommand(std::string(VORLIX_NODE) + " " + VORLIX_SOURCE_DIR + "/tests/webapp/exam_rows.js " +
                                    Quoted(exam.string()) + " 3"));
  for (std::string row; std::getline(out, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 3u);

  for (Sitter& t : sitters) {
    t.s.id = t.program.WaitForWindow(kWebappTitle);
    ASSERT_NE(t.s.id, 0u) << t.program.Stderr();
    t.s.window = t.program.Geometry(t.s.id);
  }
  for (Sitter& t : sitters) {
    Raise(t.s);
    if (t.lang == "en") ToScreen(t.program, t.s, kNextLanguage);
    ToScreen(t.program, t.s, Keys("."));
    ASSERT_TRUE(AnswerDialog(t.program, t.s.id, Keys("2"), t.lang == "en" ? "Choose a file" : "请选择文件", "ctrl+l",
                             exam.string()))
        << t.program.Stderr();
    Press(t.s.id, Keys(t.number));
  }
  // The two minutes start a moment apart, at each sitter's first key.
  for (Sitter& t : sitters) {
    Raise(t.s);
    Press(t.s.id, Keys("\n"));
    ASSERT_TRUE(WaitForScreen(t.program, t.s.window, "", [&](const Screenshot& shot) {
      return CountColour(shot, t.s.window, kBlue) > 6000;  // the drill's card
    })) << t.program.Stderr();
    SaveScreenshot("class-exam-timed-" + t.lang);
    std::string typed;
    for (std::size_t r = 0; r < t.rows; ++r) typed += rows[r] + "\n";
    Press(t.s.id, Keys(typed));
  }
  // The second asks to leave and never answers: the exam's minute runs on
  // under the question, and ends the sitting as it ends the other.
  Press(sitters[1].s.id, " Escape");
  for (int look = 0; look < 1200 && ResultFiles(shared.path()).size() < 2; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::vector<fs::path> results = ResultFiles(shared.path());
  ASSERT_EQ(results.size(), 2u) << sitters[0].program.Stderr() << sitters[1].program.Stderr();
  for (std::size_t i = 0; i < 2; ++i) {
    const Sitter& t = sitters[i];
    SCOPED_TRACE(t.number);
    const Json::Value result = JsonFile(results[i]);  // class-student-time: in the students' order
    EXPECT_EQ(result["student"].asString(), t.number);
    EXPECT_EQ(result["figures"]["seconds"].asInt(), 60);
    EXPECT_EQ(result["figures"]["rows"].asInt(), static_cast<int>(t.rows));
    for (std::size_t r = 0; r < t.rows; ++r) {
      EXPECT_EQ(result["items"][static_cast<int>(r)]["want"].asString(), rows[r]) << r;
      EXPECT_EQ(result["items"][static_cast<int>(r)]["typed"].asString(), rows[r]) << r;
      EXPECT_EQ(result["items"][static_cast<int>(r)]["errors"].asInt(), 0) << r;
    }
    EXPECT_EQ(LastRecord(t.program)["typedesc"],
              NarrowFromUtf8(("考试限时测试1分钟" + std::to_string(fields["length"].asInt()) + "位").c_str()));
  }
  // The summary is the exam's: a few rows in a minute fall far short of the
  // practice targets, yet no verdict against them is drawn (bold, in the
  // colour of a target failed).
  for (Sitter& t : sitters) {
    Raise(t.s);
    std::size_t failInk = 0;
    EXPECT_TRUE(WaitForScreen(t.program, t.s.window, "", [&](const Screenshot& shot) {
      failInk = CountColour(shot, t.s.window, kWarning);
      return CountColour(shot, t.s.window, kBlue) < 6000 && CountColour(shot, t.s.window, kRightInk) > 200;  // the result file's line
    })) << t.lang << ": no summary with the result file's line";
    SaveScreenshot("class-exam-timed-result-" + t.lang);
    EXPECT_LT(failInk, 50u) << t.lang << ": a verdict against the practice targets";
  }

  // The ranking, read by the second student's program from the shared folder.
  Sitter& last = sitters[1];
  // A result after an end by time takes no key for 1.5 s (keys typed on
  // past the end must not leave it); the end is behind us, the rest is fixed.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  Press(last.s.id, " Escape");
  ToScreen(last.program, last.s, Keys("."));
  ASSERT_TRUE(AnswerDialog(last.program, last.s.id, Keys("3"), "请选择文件", "ctrl+l", exam.string()))
      << last.program.Stderr();
  ASSERT_TRUE(WaitForScreen(last.program, last.s.window, "", [&](const Screenshot& shot) {
    return CountColour(shot, last.s.window, kSelected) > 2000;  // the first place's row
  })) << last.program.Stderr();
  SaveScreenshot("class-exam-timed-ranking");
  const fs::path csv = shared.path() / "ranking.csv";
  ASSERT_TRUE(AnswerDialog(last.program, last.s.id, Keys("3"), "保存文件", "", csv.string())) << last.program.Stderr();
  for (int look = 0; look < 300 && !fs::exists(csv); ++look) TakeScreenshot(last.program.path());
  std::istringstream table(ReadFileBytes(csv.string()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(table, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("1,71,", 0), 0u) << lines[1];  // three rows before two
  EXPECT_EQ(lines[2].rfind("2,72,", 0), 0u) << lines[2];
  for (Sitter& t : sitters) {
    ASSERT_TRUE(WebkitProgram::RequestClose(t.s.id));
    EXPECT_EQ(t.program.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace vorlix::test
