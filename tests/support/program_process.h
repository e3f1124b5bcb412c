// Running the built program, or a peer of it, as every test and bench that
// starts one does: from a folder of its own that is also its XDG runtime
// folder (so parallel runs never meet on the single-instance lock), with the
// desktop's settings kept in memory, no accessibility bus, and its output in
// files. Windows are found and keyed through xdotool, among that process's
// own windows only: tests run side by side on one display.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vorlix::test {

struct ProgramLaunch {
  std::vector<std::string> argv;  // argv[0] is the file run
  std::string folder;             // the working and XDG runtime folder
  std::string stdoutPath;         // empty: /dev/null
  std::string stderrPath;         // empty: /dev/null
  std::map<std::string, std::string> environment;  // set over the defaults
};

// The new process's id; throws when it cannot be made.
int LaunchProgram(const ProgramLaunch& launch);

// A text as one shell word (no single quote inside).
std::string Quoted(const std::string& text);
// Runs a shell command; its standard output. `status` gets the exit status.
std::string RunCommand(const std::string& command, int* status = nullptr);
// A file's bytes; empty when it is not there (yet).
std::string ReadIfThere(const std::string& path);
// A file of process `pid` under /proc ("stat", "environ"...); empty once
// the process is gone, even when it ends while the file is read.
std::string ProcessFile(int pid, const char* name);
// Whether process `pid` has ended (or is a zombie left to its parent).
bool ProcessGone(int pid);

// The visible windows of process `pid` titled exactly `title`.
std::vector<unsigned long> VisibleWindows(int pid, const std::string& title);
// Focuses each of them and presses `key`; false when there was none.
bool PressKeyInWindows(int pid, const std::string& title, const std::string& key);

}  // namespace vorlix::test
