// Reading and dismissing message boxes from outside, for the Windows tests:
// the system's boxes are top-level dialogs (class "#32770") with the text in
// the static control 0xFFFF. Needs no window manager, only the desktop the
// boxes are on (Wine with Xvfb).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlix::test {

// Which boxes count: of one process, of processes started from a program
// file of that name ("vorlix.exe", any case), or any (both empty).
struct BoxOwner {
  DWORD process = 0;
  std::u16string program;
};

// The visible message boxes now on the desktop, of `owner`.
std::vector<HWND> FindMessageBoxes(const BoxOwner& owner);

std::u16string BoxCaption(HWND box);
std::u16string BoxText(HWND box);

// Presses OK, or Cancel when there is no OK button; false when the box has
// neither or does not answer.
bool PressOk(HWND box);

// "caption<TAB>text\n" in UTF-8, with backslash, tab, carriage return and
// line feed written as \\, \t, \r, \n so a box is always one line.
std::string BoxLine(const std::u16string& caption, const std::u16string& text);

struct BoxReaderOptions {
  double timeoutSeconds = 10;
  BoxOwner owner;
  bool all = false;  // keep going until the timeout
};

// Exit statuses of boxreader.exe.
constexpr int kBoxesRead = 0;
constexpr int kNoBox = 1;
constexpr int kUsage = 2;
constexpr int kBoxNotDismissed = 3;

// Parses the command line after the program name (ANSI code page); false
// with `error` set when it is not valid.
bool ParseBoxReaderArguments(const std::vector<std::string>& args, BoxReaderOptions& options, std::string& error);

// Waits for boxes, hands each one's line to `write` and presses OK; after the
// first one unless `all`. Returns one of the exit statuses above.
int ReadBoxes(const BoxReaderOptions& options, const std::function<void(const std::string&)>& write);

}  // namespace vorlix::test
