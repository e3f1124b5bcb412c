// boxreader.exe: prints and dismisses message boxes, for tests that drive a
// Windows program from outside (under Wine with Xvfb; no window manager).
//   boxreader.exe [--timeout SECONDS] [--pid PID] [--exe NAME] [--all]
// Boxes of one process (--pid, its Windows process id), of the processes
// running a program file of that name (--exe vorlix.exe), or of any.
// Each box becomes one line "caption<TAB>text" in UTF-8 on standard output
// (backslash, tab, CR and LF escaped as \\ \t \r \n), flushed at once; then
// its OK button (or Cancel) is pressed. Exit status: 0 after the first box
// (with --all: at the timeout, having read at least one), 1 when the timeout
// (default 10 s; 0 looks once) passed with none, 2 for a bad command line,
// 3 when a box had no OK or Cancel button to press.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/win32_boxes/box_reader.h"

int main(int argc, char** argv) {
  using namespace vorlix::test;
  // Lines end in "\n" alone, and the bytes are UTF-8 whatever the console.
  _setmode(_fileno(stdout), _O_BINARY);
  const std::vector<std::string> args(argv + 1, argv + argc);
  BoxReaderOptions options;
  std::string error;
  if (!ParseBoxReaderArguments(args, options, error)) {
    std::fprintf(stderr, "boxreader: %s\nusage: boxreader.exe [--timeout SECONDS] [--pid PID] [--exe NAME] [--all]\n",
                 error.c_str());
    return kUsage;
  }
  const int status = ReadBoxes(options, [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  });
  if (status == kBoxNotDismissed) std::fputs("boxreader: a box had no OK or Cancel button\n", stderr);
  return status;
}
