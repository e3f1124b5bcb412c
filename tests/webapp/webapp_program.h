// The packed page application in the real program with the WebKit engine:
// its program folder, the screen looked at by colour, screenshots kept for
// people to see, and the last stored run read with the sqlcipher shell.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tests/support/webkit_program.h"

namespace vorlix::test {

extern const char kWebappTitle[];
// The same in English, when the page's language is.
extern const char kWebappTitleEnglish[];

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

// The last row of `records`, column by column; empty when unreadable.
std::map<std::string, std::string> LastRecord(const WebkitProgram& program);

// The program's visible window with this title other than `main`, 0 while
// there is none.
unsigned long ShownWindow(const WebkitProgram& program, unsigned long main, const std::string& title);

// Presses `key` in the main window until a window titled `dialog` shows,
// then presses `keysFirst`, types `text` into it and presses Return until it
// closes; false when none showed or it stayed.
bool AnswerDialog(WebkitProgram& program, unsigned long main, const std::string& key, const std::string& dialog,
                  const std::string& keysFirst, const std::string& text);

}  // namespace vorlix::test
