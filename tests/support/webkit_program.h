// The built program with the WebKit engine in a program folder laid out by
// `cmake --install`, a test page application packed into its source.dll,
// run under the tests' X display; what the page stores in the database, the
// screen and the program's end are what the tests look at.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_process.h"
#include "tests/support/temp_dir.h"

namespace vorlix::test {

struct Record {
  std::string typedesc;
  std::string errstr;
};

struct WindowGeometry {
  unsigned long id = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;            // 3 bytes per pixel, rows top to bottom
  std::uint32_t Pixel(int x, int y) const;  // 0xRRGGBB
};

// The whole screen (`import -window root`); empty when it failed.
Screenshot TakeScreenshot(const std::string& folder);

class WebkitProgram {
 public:
  // Installs the program folder and packs `files` (package names) into it.
  explicit WebkitProgram(const std::map<std::string, std::string>& files);
  ~WebkitProgram();
  WebkitProgram(const WebkitProgram&) = delete;
  WebkitProgram& operator=(const WebkitProgram&) = delete;

  std::string path(const std::string& name = "") const { return dir_.file(name); }

  // Set in the program's environment at the next Start.
  void SetEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }
  void Start();
  int pid() const { return pid_; }
  bool Running();

  // The program's own child processes by command name ("WebKitWebProcess"),
  // so that only this test's processes are touched; those still running.
  std::vector<int> Children(const std::string& command) const;
  // Waits until a child of that name other than `old` runs; 0 when none
  // comes within a minute.
  int WaitForNewChild(const std::string& command, int old = 0);

  // Rows of `records`, in order; empty while the database is not there yet.
  std::vector<Record> Records() const;
  // Waits until a row with `typedesc` exists, calling `meanwhile` between
  // looks; false when the program ended first or after a minute.
  bool WaitForRecord(const std::string& typedesc, const std::function<void()>& meanwhile = {});

  // The program's visible top-level window with this title; 0 when none
  // shows within a minute.
  unsigned long WaitForWindow(const std::string& title);
  WindowGeometry Geometry(unsigned long window) const;
  // Presses Escape in each visible window of the program with this title;
  // false when there was none.
  bool EscapeWindows(const std::string& title) const;

  // Asks the window to close, as its close button does (WM_DELETE_WINDOW).
  static bool RequestClose(unsigned long window);
  // The keyboard's Num Lock state on the display.
  static bool NumLockOn();

  // The exit code; -1000 when it had to be killed after a minute.
  int WaitForExit();

  std::string Stdout() const;
  std::string Stderr() const;

 private:
  TempDir dir_;
  std::map<std::string, std::string> environment_;
  TempDir runtime_;
  int pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1000;
};

}  // namespace vorlix::test
