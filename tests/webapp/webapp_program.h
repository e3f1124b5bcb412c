// The packed page application in the real program with the WebKit engine:
// its program folder, the screen looked at by colour, screenshots kept for
// people to see, and the last stored run read with the sqlcipher shell.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/webkit_program.h"

namespace vorlix::test {

extern const char kWebappTitle[];
// The same in English, when the page's language is.
extern const char kWebappTitleEnglish[];

// Colours of the application's style sheet, as the screen shows them.
inline constexpr std::uint32_t kWhite = 0xffffff;         // panels and fields
inline constexpr std::uint32_t kBlue = 0x3b6fb6;          // title, rules, a drill's card border: the accent
inline constexpr std::uint32_t kDarkBlue = 0x6f9fe0;      // the accent in the dark theme
inline constexpr std::uint32_t kSelected = 0xd6e4f5;      // the selected history row, the field in hand
inline constexpr std::uint32_t kDoomed = 0xf6d5d5;        // the selected row while its deletion waits for Enter
inline constexpr std::uint32_t kErrorBar = 0xc0392b;      // the per-digit chart's bars
inline constexpr std::uint32_t kIndexFinger = 0xfbe3c4;   // the keypad's keys pressed by the index finger
inline constexpr std::uint32_t kAverageBar = 0x9db7dd;    // a day's average speed
inline constexpr std::uint32_t kBestLine = 0xb9770e;      // a day's best speed
inline constexpr std::uint32_t kBestText = 0x8a5a0b;      // a new best on the summary, the bests' scores
inline constexpr std::uint32_t kKeyReached = 0xe3f3e6;    // a course key that reached its targets, on the menu
inline constexpr std::uint32_t kExtraKey = 0xf0b04a;      // an extra key in a typed row (dark text on it)
inline constexpr std::uint32_t kWarning = 0xb03a2e;       // the voucher's frame, a question's frame, a wrong key's ink
inline constexpr std::uint32_t kRightInk = 0x1e7a43;      // a right key's ink
inline constexpr std::uint32_t kInk = 0x1d2733;           // the text's colour
inline constexpr std::uint32_t kUnlockText = 0x1e7a43;    // what a run opened in the course, on its summary
inline constexpr std::uint32_t kNotice = 0xfff3cd;        // the home screen's notice of where the history is
inline constexpr std::uint32_t kDarkPage = 0x1e2430;      // the dark theme's page
inline constexpr std::uint32_t kPage = 0xf4f6fa;          // the light theme's page

// Keypad key codes under Xvfb's keymap, Num Lock on ('\n' for Enter).
// Inline, so that it is made before a test file's own constants made of it.
inline const std::map<char, std::string> kKeypad = {
    {'0', "90"}, {'1', "87"}, {'2', "88"}, {'3', "89"}, {'4', "83"}, {'5', "84"}, {'6', "85"},
    {'7', "79"}, {'8', "80"}, {'9', "81"}, {'.', "91"}, {'+', "86"}, {'-', "82"}, {'*', "63"},
    {'/', "106"}, {'\n', "104"}};

// A program folder holding the application as the build packed it, not a
// test page.
class WebappProgram : public WebkitProgram {
 public:
  WebappProgram();
};

std::size_t CountColour(const Screenshot& shot, const WindowGeometry& window, std::uint32_t colour);

// The settings screen: its white fields, the one in hand on light blue,
// under the page's header. The header matters: a web view is white too
// before the page's first paint.
bool ShowsSettings(const Screenshot& shot, const WindowGeometry& window);

// Looks at the screen until `done` holds for it, pressing `keys` before the
// first look and again after every tenth failed one (a key pressed before
// the page listened is lost); false after a few hundred looks.
bool WaitForScreen(WebkitProgram& program, const WindowGeometry& window, const std::string& keys,
                   const std::function<bool(const Screenshot&)>& done);

// The screen as a PNG under the build's screenshot folder; its path.
std::string SaveScreenshot(const std::string& name);

// Waits until the run stored as `recordId` has all its key rows (the last
// one written is its tenth "#10"); false after about ten seconds.
bool WaitForKeyRows(const WebkitProgram& program, const std::string& recordId);

// A program started, its window and where it lies; Num Lock is on.
struct Started {
  unsigned long id = 0;
  WindowGeometry window;
};
Started StartWithWindow(WebkitProgram& program, const char* title = kWebappTitle);

// Keys pressed in the window with xdotool (names or key codes).
void PressKeys(unsigned long window, const std::string& keys);

// The keypad's key codes under Xvfb's keymap (Num Lock on) for a text of
// its characters, "\n" for Enter, each after a blank: for PressKeys.
std::string KeypadKeys(const std::string& text);

// SQL run by the sqlcipher shell on the program's database; its output.
std::string RunSql(const WebkitProgram& program, const std::string& sql, bool* ok);

// The start of an insert of runs into the history, before its "values
// (category, totalsec, speed, rate, score, totalnum, errnum, bknum, errstr,
// typedesc), ...": how a test seeds the runs a screen reads.
inline const std::string kInsertRuns =
    "insert into records (category, totalsec, speed, rate, score, totalnum, errnum, bknum, errstr, typedesc) ";

// The last row of `records`, column by column; empty when unreadable.
std::map<std::string, std::string> LastRecord(const WebkitProgram& program);

// Each listed column of a record equals its value (a column the row lacks
// reads as empty); a failure names the column.
void ExpectColumns(const std::map<std::string, std::string>& row,
                   const std::vector<std::pair<const char*, std::string>>& want);

// The program's visible window with this title other than `main`, 0 while
// there is none.
unsigned long ShownWindow(const WebkitProgram& program, unsigned long main, const std::string& title);

// Presses `key` in the main window until a window titled `dialog` shows,
// then presses `keysFirst`, types `text` into it and presses Return until it
// closes; false when none showed or it stayed.
bool AnswerDialog(WebkitProgram& program, unsigned long main, const std::string& key, const std::string& dialog,
                  const std::string& keysFirst, const std::string& text);

}  // namespace vorlix::test
