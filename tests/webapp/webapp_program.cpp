#include "tests/webapp/webapp_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "db/user_database.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix::test {

namespace fs = std::filesystem;

const char kWebappTitle[] = "沃利克斯数字键练习工具";
const char kWebappTitleEnglish[] = "Vorlix Numeric Keypad Trainer";

WebappProgram::WebappProgram() : WebkitProgram(std::map<std::string, std::string>{{"tools.html", "placeholder"}}) {
  fs::copy_file(VORLIX_WEBAPP_PACKAGE, path("source.dll"), fs::copy_options::overwrite_existing);
}

std::size_t CountColour(const Screenshot& shot, const WindowGeometry& window, std::uint32_t colour) {
  std::size_t n = 0;
  for (int y = window.y; y < window.y + window.height; ++y) {
    for (int x = window.x; x < window.x + window.width; ++x) n += shot.Pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

bool ShowsSettings(const Screenshot& shot, const WindowGeometry& window) {
  const std::size_t blue = CountColour(shot, window, kBlue);  // the header's title and rule, a drill's card
  // The field in hand on its light blue (the home screen's panel is white too).
  return blue > 1000 && blue < 6000 && CountColour(shot, window, kWhite) > 20000 &&
         CountColour(shot, window, kSelected) > 3000;
}

bool WaitForScreen(WebkitProgram& program, const WindowGeometry& window, const std::string& keys,
                   const std::function<bool(const Screenshot&)>& done) {
  for (int look = 0; look < 300 && program.Running(); ++look) {
    if (!keys.empty() && look % 10 == 0) {
      RunCommand("xdotool windowfocus --sync " + std::to_string(window.id) + " key " + keys);
    }
    const Screenshot shot = TakeScreenshot(program.path());
    if (shot.width > 0 && done(shot)) return true;
  }
  // What the screen showed instead is most of what a failure can tell.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test != nullptr) {
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    std::cerr << "screen not shown, saved as " << SaveScreenshot(name + "-not-shown") << "\n";
  }
  return false;
}

std::string SaveScreenshot(const std::string& name) {
  fs::create_directories(VORLIX_SCREENSHOTS);
  const std::string path = std::string(VORLIX_SCREENSHOTS) + "/" + name + ".png";
  RunCommand("import -window root '" + path + "' 2>/dev/null");
  return path;
}

bool WaitForKeyRows(const WebkitProgram& program, const std::string& recordId) {
  for (int i = 0; i < 100; ++i) {
    bool ok = false;
    const std::string n = SqlcipherShell(program.path("userdata.db"), dbPassphrase,
                                         ".timeout 5000\nselect count(*) from keystats where record_id=" + recordId +
                                             " and keyname='#10';\n",
                                         &ok);
    if (ok && n == "1\n") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

Started StartWithWindow(WebkitProgram& program, const char* title) {
  Started s;
  program.Start();
  s.id = program.WaitForWindow(title);
  if (s.id != 0) s.window = program.Geometry(s.id);
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");
  return s;
}

std::string KeypadKeys(const std::string& text) {
  std::string keys;
  for (const char c : text) keys += " " + kKeypad.at(c);
  return keys;
}

void PressKeys(unsigned long window, const std::string& keys) {
  RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " key --delay 40 " + keys);
}

std::string RunSql(const WebkitProgram& program, const std::string& sql, bool* ok) {
  return SqlcipherShell(program.path("userdata.db"), dbPassphrase, ".timeout 5000\n" + sql, ok);
}

std::map<std::string, std::string> LastRecord(const WebkitProgram& program) {
  std::map<std::string, std::string> row;
  bool ok = false;
  const std::string text = SqlcipherShell(program.path("userdata.db"), dbPassphrase,
                                          ".timeout 5000\n.mode line\nselect * from records order by id desc limit 1;\n",
                                          &ok);
  if (!ok) return row;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::string::size_type equals = line.find(" = ");
    if (equals == std::string::npos) continue;
    std::string name = line.substr(0, equals);
    name.erase(0, name.find_first_not_of(' '));
    row[name] = line.substr(equals + 3);
  }
  return row;
}

void ExpectColumns(const std::map<std::string, std::string>& row,
                   const std::vector<std::pair<const char*, std::string>>& want) {
  for (const auto& [column, value] : want) {
    const auto found = row.find(column);
    EXPECT_EQ(found == row.end() ? std::string() : found->second, value) << "column " << column;
  }
}

// The program's visible window with this title other than `main`, 0 while
// there is none. (xdotool's pattern match of Chinese titles also lets the
// main window through.)
unsigned long ShownWindow(const WebkitProgram& program, unsigned long main, const std::string& title) {
  for (const unsigned long window : VisibleWindows(program.pid(), title)) {
    if (window != main && RunCommand("xdotool getwindowname " + std::to_string(window)) == title + "\n") return window;
  }
  return 0;
}

// Presses `key` in the main window until a window titled `dialog` shows,
// then types `text` into it and presses Return until it closes (a folder
// chooser may first go into the typed folder); false when none showed or
// it stayed.
bool AnswerDialog(WebkitProgram& program, unsigned long main, const std::string& key, const std::string& dialog,
                  const std::string& keysFirst, const std::string& text) {
  unsigned long shown = 0;
  for (int look = 0; look < 300 && program.Running() && shown == 0; ++look) {
    if (look % 20 == 0) RunCommand("xdotool windowfocus --sync " + std::to_string(main) + " key " + key);
    TakeScreenshot(program.path());
    shown = ShownWindow(program, main, dialog);
  }
  if (shown == 0) return false;
  const std::string focus = "xdotool windowfocus --sync " + std::to_string(shown);
  RunCommand(focus + " key --delay 100 " + keysFirst + " ctrl+a");
  RunCommand(focus + " type --delay 30 '" + text + "'");
  for (int press = 0; press < 3; ++press) {
    RunCommand(focus + " key Return");
    for (int look = 0; look < 10; ++look) {
      usleep(100 * 1000);
      if (ShownWindow(program, main, dialog) == 0) return true;
    }
  }
  return false;
}

}  // namespace vorlix::test
