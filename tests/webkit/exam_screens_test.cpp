// The exams and the everyday screens of the packed page application in the
// real engine, typed on the keypad with xdotool: voucher flipping answered
// (a question right, one wrong) and read back with the sqlcipher shell; a
// deletion cancelled; the English interface kept across a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge/text_conversion.h"
#include "db/user_database.h"
#include "tests/support/sqlcipher_shell.h"
#include "tests/webapp/webapp_program.h"
#include "tests/webkit/webkit_program.h"

namespace vorlix::test {
namespace {

// Keypad key codes under Xvfb's keymap, Num Lock on.
const std::map<char, std::string> kKeypad = {
    {'0', "90"}, {'1', "87"}, {'2', "88"}, {'3', "89"}, {'4', "83"}, {'5', "84"}, {'6', "85"},
    {'7', "79"}, {'8', "80"}, {'9', "81"}, {'.', "91"}, {'+', "86"}, {'-', "82"}, {'*', "63"},
    {'/', "106"}, {'\n', "104"}};

// The keypad's codes for a text of its characters ("\n" for Enter).
std::string Keys(const std::string& text) {
  std::string keys;
  for (const char c : text) keys += " " + kKeypad.at(c);
  return keys;
}

void Press(unsigned long window, const std::string& keys) {
  RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " key --delay 30" + keys);
}

std::string Sql(const WebkitProgram& program, const std::string& sql) {
  bool ok = false;
  const std::string out = SqlcipherShell(program.path("userdata.db"), dbPassphrase, ".timeout 5000\n" + sql, &ok);
  EXPECT_TRUE(ok) << sql;
  return out;
}

struct Started {
  unsigned long id = 0;
  WindowGeometry window;
};

Started Start(WebkitProgram& program) {
  Started s;
  program.Start();
  s.id = program.WaitForWindow(kWebappTitle);
  if (s.id != 0) s.window = program.Geometry(s.id);
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");
  return s;
}

// The voucher's red frame (the flipping screen's booklet page).
constexpr std::uint32_t kVoucherFrame = 0xb03a2e;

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
                                     "/tests/webkit/flip_sheet.js " + Quoted(booklet) + " " + std::to_string(n) +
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

  ASSERT_TRUE(WaitForScreen(program, s.window, kKeypad.at('*'),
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
  Press(s.id, Keys(second.substr(second.size() / 2) + "\n*"));

  ASSERT_TRUE(program.WaitForRecord(NarrowFromUtf8("翻打传票"))) << program.Stderr();
  std::map<std::string, std::string> row = LastRecord(program);
  EXPECT_EQ(row["category"], "7");
  EXPECT_EQ(row["score"], "1.0");
  EXPECT_EQ(row["errnum"], "1");
  EXPECT_EQ(row["rate"], "50.0");
  EXPECT_EQ(row["piaonum"], "40");
  EXPECT_EQ(row["totalnum"], std::to_string(typed));
  EXPECT_EQ(row["bknum"], "0");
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

constexpr std::uint32_t kSelected = 0xd6e4f5;  // the selected history row
constexpr std::uint32_t kDoomed = 0xf6d5d5;    // the selected row while its deletion waits for Enter

std::string Count(const WebkitProgram& program) { return Sql(program, "select group_concat(id) from records;\n"); }

// "." on the history asks first: any key but Enter keeps the run; "."
// then Enter deletes the selected one (the newest) and only it.
TEST(ExamScreens, ASingleDeletionAsksAndCancelledKeepsTheRun) {
  WebappProgram program;
  const Started s = Start(program);
  ASSERT_NE(s.id, 0u) << program.Stderr();
  Sql(program,
      "insert into records (category, totalsec, speed, rate, score, totalnum, errnum, bknum, errstr, typedesc) "
      "values (1, 10, 60, 90, 54, 10, 1, 0, '7', 'one'), (1, 12, 70, 95, 66.5, 12, 1, 0, '3', 'two');\n");
  ASSERT_TRUE(WaitForScreen(program, s.window, "83", [&](const Screenshot& shot) {
    return CountColour(shot, s.window, kSelected) > 2000;
  })) << program.Stderr();
  ASSERT_TRUE(WaitForScreen(program, s.window, kKeypad.at('.'), [&](const Screenshot& shot) {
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

}  // namespace
}  // namespace vorlix::test
