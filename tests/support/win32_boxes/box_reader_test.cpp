// boxreader and its core against real message boxes of this process, shown
// on threads of their own as a program shows them; boxreader.exe is run as
// a separate process with its output read from a pipe. They need a display
// (Xvfb under Wine) and skip without one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/build_path_win32.h"
#include "tests/support/display_win32.h"
#include "tests/support/win32_boxes/box_reader.h"

namespace vorlix::test {
namespace {

// Far above any pid the system hands out (they are small multiples of 4).
constexpr char kNoSuchProcess[] = "4294967292";

std::string Utf8Line(const char* caption, const char* text) { return std::string(caption) + "\t" + text + "\n"; }

// A message box shown from its own thread, as a program shows it; whatever
// is still open at the end is answered, so a failed test never hangs.
class ShownBox {
 public:
  ShownBox(std::wstring text, std::wstring caption, UINT type = MB_OK)
      : thread_([this, text = std::move(text), caption = std::move(caption), type] {
          threadId_ = GetCurrentThreadId();
          result_ = MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
          returned_ = true;
        }) {}
  ~ShownBox() {
    for (int step = 0; step < 600 && !returned_; ++step) {
      if (HWND box = Find()) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
      }
      Sleep(50);
    }
    if (thread_.joinable()) thread_.join();
  }
  ShownBox(const ShownBox&) = delete;
  ShownBox& operator=(const ShownBox&) = delete;

  // The box once it is on the screen; a bounded wait (a safety net).
  HWND WaitShown() const {
    HWND box = nullptr;
    for (int step = 0; step < 600 && !(box = Find()); ++step) Sleep(50);
    return box;
  }

  // MessageBoxW's result once it has returned.
  int Result() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }
  bool Returned() const { return returned_; }

 private:
  HWND Find() const {
    for (HWND box : FindMessageBoxes(BoxOwner{GetCurrentProcessId(), u""})) {
      if (GetWindowThreadProcessId(box, nullptr) == threadId_) return box;
    }
    return nullptr;
  }

  std::atomic<DWORD> threadId_{0};
  std::atomic<int> result_{0};
  std::atomic<bool> returned_{false};
  std::thread thread_;
};

struct ProgramRun {
  DWORD status = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

std::string ReadToEnd(HANDLE pipe) {
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  return bytes;
}

// boxreader.exe with `args`, its output and exit status.
ProgramRun RunBoxReader(const std::vector<std::string>& args) {
  ProgramRun run;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  const std::wstring program = BuildPathForWindows(BOXREADER_PROGRAM);
  std::wstring commandLine = L"\"" + program + L"\"";
  for (const std::string& arg : args) commandLine += L" " + std::wstring(arg.begin(), arg.end());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (started) {
    run.out = ReadToEnd(outRead);
    run.err = ReadToEnd(errRead);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "cannot start " << BOXREADER_PROGRAM << ": error " << GetLastError();
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return run;
}

std::vector<std::string> ThisProcess(std::vector<std::string> args) {
  args.insert(args.begin(), {"--pid", std::to_string(GetCurrentProcessId())});
  return args;
}

struct LineCase {
  std::u16string caption;
  std::u16string text;
  std::string line;
};

TEST(BoxReaderLine, EachBoxIsOneUtf8Line) {
  const std::vector<LineCase> cases = {
      {u"警告", u"测试文本", "警告\t测试文本\n"},
      {u"错误", u"程序目录下缺少webview.dll", "错误\t程序目录下缺少webview.dll\n"},
      {u"", u"", "\t\n"},
      {u"a\tb", u"line 1\nline 2\r\nC:\\dir", "a\\tb\tline 1\\nline 2\\r\\nC:\\\\dir\n"},
      {u"😀", u"\xD800", "😀\t\xEF\xBF\xBD\n"},  // a lone surrogate as U+FFFD
  };
  for (const LineCase& c : cases) EXPECT_EQ(BoxLine(c.caption, c.text), c.line) << c.line;
}

struct ArgumentCase {
  std::vector<std::string> args;
  bool valid;
  double timeout;
  DWORD process;
  std::u16string program;
  bool all;
};

TEST(BoxReaderArguments, OptionsAndTheirMistakes) {
  const std::vector<ArgumentCase> cases = {
      {{}, true, 10, 0, u"", false},
      {{"--timeout", "2.5", "--pid", "1234", "--all"}, true, 2.5, 1234, u"", true},
      {{"--timeout", "0", "--exe", "vorlix.exe"}, true, 0, 0, u"vorlix.exe", false},
      {{"--pid", "4294967295"}, true, 10, 4294967295u, u"", false},
      {{"--timeout"}, false, 0, 0, u"", false},
      {{"--timeout", "-1"}, false, 0, 0, u"", false},
      {{"--timeout", "nan"}, false, 0, 0, u"", false},
      {{"--timeout", "inf"}, false, 0, 0, u"", false},
      {{"--timeout", "3s"}, false, 0, 0, u"", false},
      {{"--timeout", "86401"}, false, 0, 0, u"", false},
      {{"--pid", "0"}, false, 0, 0, u"", false},
      {{"--pid", "-4"}, false, 0, 0, u"", false},
      {{"--pid", "4294967296"}, false, 0, 0, u"", false},
      {{"--pid", "12a"}, false, 0, 0, u"", false},
      {{"--pid"}, false, 0, 0, u"", false},
      {{"--exe"}, false, 0, 0, u"", false},
      {{"--exe", ""}, false, 0, 0, u"", false},
      {{"--bogus"}, false, 0, 0, u"", false},
  };
  for (const ArgumentCase& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    BoxReaderOptions options;
    std::string error;
    ASSERT_EQ(ParseBoxReaderArguments(c.args, options, error), c.valid) << error;
    if (!c.valid) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options.timeoutSeconds, c.timeout);
    EXPECT_EQ(options.owner.process, c.process);
    EXPECT_EQ(options.owner.program, c.program);
    EXPECT_EQ(options.all, c.all);
  }
}

class BoxReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST_F(BoxReaderTest, ReadsABoxOfThisProcessAndPressesOk) {
  ShownBox box(L"测试文本", L"警告");
  std::vector<std::string> lines;
  BoxReaderOptions options;
  options.timeoutSeconds = 60;  // a safety net; the box comes at once
  options.owner.process = GetCurrentProcessId();
  EXPECT_EQ(ReadBoxes(options, [&](const std::string& line) { lines.push_back(line); }), kBoxesRead);
  EXPECT_EQ(lines, std::vector<std::string>{Utf8Line("警告", "测试文本")});
  EXPECT_EQ(box.Result(), IDOK);
}

struct ButtonCase {
  UINT type;
  int status;
  int result;  // what MessageBoxW returned
};

TEST_F(BoxReaderTest, PressesOkOrElseCancel) {
  const std::vector<ButtonCase> cases = {
      {MB_OK, kBoxesRead, IDOK},
      {MB_OKCANCEL, kBoxesRead, IDOK},
      {MB_RETRYCANCEL, kBoxesRead, IDCANCEL},
      {MB_YESNOCANCEL, kBoxesRead, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, kBoxNotDismissed, 0},  // left open for the caller
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.type);
    ShownBox box(L"第一行\n第二行", L"提示", c.type);
    ASSERT_NE(box.WaitShown(), nullptr);
    std::vector<std::string> lines;
    BoxReaderOptions options;
    options.timeoutSeconds = 0;
    options.owner.process = GetCurrentProcessId();
    EXPECT_EQ(ReadBoxes(options, [&](const std::string& line) { lines.push_back(line); }), c.status);
    EXPECT_EQ(lines, std::vector<std::string>{Utf8Line("提示", "第一行\\n第二行")});
    if (c.result != 0) {
      EXPECT_EQ(box.Result(), c.result);
    } else {
      EXPECT_FALSE(box.Returned());
      EXPECT_NE(box.WaitShown(), nullptr) << "the box is still there";
    }
  }
}

TEST_F(BoxReaderTest, TheProgramPrintsTheBoxAndExitsAfterIt) {
  ShownBox first(L"测试文本", L"警告");
  const ProgramRun run = RunBoxReader(ThisProcess({"--timeout", "60"}));
  EXPECT_EQ(run.status, static_cast<DWORD>(kBoxesRead)) << run.err;
  EXPECT_EQ(run.out, Utf8Line("警告", "测试文本")) << "UTF-8, one line, no carriage return";
  EXPECT_EQ(first.Result(), IDOK);
}

// This test program's file name in upper case: names match in any case.
std::string OwnProgramName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = path;
  name = name.substr(name.find_last_of(L"\\/") + 1);
  std::string ascii;
  for (wchar_t c : name) ascii += static_cast<char>(towupper(c));
  return ascii;
}

TEST_F(BoxReaderTest, TheProgramLooksOnlyAtTheGivenProcess) {
  const ProgramRun none = RunBoxReader(ThisProcess({"--timeout", "0"}));
  EXPECT_EQ(none.status, static_cast<DWORD>(kNoBox));
  EXPECT_EQ(none.out, "");

  ShownBox box(L"测试文本", L"警告");
  ASSERT_NE(box.WaitShown(), nullptr);
  for (const std::vector<std::string>& elsewhere : std::vector<std::vector<std::string>>{
           {"--pid", kNoSuchProcess}, {"--exe", "vorlix.exe"}, ThisProcess({"--exe", "vorlix.exe"})}) {
    std::vector<std::string> args = elsewhere;
    args.insert(args.end(), {"--timeout", "0"});
    const ProgramRun other = RunBoxReader(args);
    EXPECT_EQ(other.status, static_cast<DWORD>(kNoBox)) << elsewhere[1];
    EXPECT_EQ(other.out, "");
  }
  EXPECT_FALSE(box.Returned()) << "another process's box was pressed";

  const ProgramRun own = RunBoxReader({"--exe", OwnProgramName(), "--timeout", "0"});
  EXPECT_EQ(own.status, static_cast<DWORD>(kBoxesRead)) << OwnProgramName();
  EXPECT_EQ(own.out, Utf8Line("警告", "测试文本"));
  EXPECT_EQ(box.Result(), IDOK);
}

TEST_F(BoxReaderTest, WithAllEveryBoxIsRead) {
  ShownBox first(L"一", L"警告");
  ShownBox second(L"二", L"错误");
  ASSERT_NE(first.WaitShown(), nullptr);
  ASSERT_NE(second.WaitShown(), nullptr);
  const ProgramRun run = RunBoxReader(ThisProcess({"--all", "--timeout", "0"}));
  EXPECT_EQ(run.status, static_cast<DWORD>(kBoxesRead)) << run.err;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(run.out.substr(start, end + 1 - start));
  }
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected = {Utf8Line("警告", "一"), Utf8Line("错误", "二")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(first.Result(), IDOK);
  EXPECT_EQ(second.Result(), IDOK);
}

TEST(BoxReaderProgram, ABadCommandLineIsRefused) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--timeout", "-1"}, {"--pid", "x"}, {"--bogus"}}) {
    const ProgramRun run = RunBoxReader(args);
    EXPECT_EQ(run.status, static_cast<DWORD>(kUsage)) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: boxreader.exe"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace vorlix::test
