// The probe engine's webview.dll end to end on Windows: loaded by name as the
// host loads an engine, a top-level window of the test as the host's main
// window (moving the web window to its client size on WM_SIZE, as the host
// does), the test's own GetMessage-style loop, and the log read back. Paths
// and the program folder have Chinese names, so the environment, the current
// directory and the files go through UTF-16. They need a display (Xvfb under
// Wine) and skip without one.
#include <windows.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_api/load_webview.h"
#include "engine_api/webview_api.h"
#include "platform/utf.h"
#include "tests/support/build_path_win32.h"
#include "tests/probe/probe_log.h"
#include "tests/support/display_win32.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace vorlix {
namespace {

using test::EventsNamed;
using test::kStartPage;
using test::LogFrom;
using test::Parse;
using test::ParseAll;

namespace fs = std::filesystem;

constexpr wchar_t kHostClass[] = L"probe-test-host";

struct LoadedProbe {
  HMODULE module = nullptr;
  WebViewApi api;
  std::vector<std::string> missing;
};

const LoadedProbe& Probe() {
  static const LoadedProbe probe = [] {
    LoadedProbe loaded;
    loaded.module = LoadLibraryW(test::BuildPathForWindows(VORLIX_PROBE_LIBRARY).c_str());
    if (!loaded.module) return loaded;
    ResolveEntryPoints(loaded.module, loaded.api, [&](const char* name) { loaded.missing.push_back(name); });
    return loaded;
  }();
  return probe;
}

const WebViewApi& Api() { return Probe().api; }

using test::HasDisplay;

// Where the web window lives and how its end is seen.
struct Session {
  std::optional<std::string> scenario;  // none: WEBVIEW_PROBE_SCENARIO stays unset
  bool scenarioFileMissing = false;
  bool inContainer = false;  // the web window's parent is a child of the main window
  int x = 0, y = 0, width = 400, height = 300;

  HWND top = nullptr;
  HWND parent = nullptr;  // the top-level window, or the container in it
  HWND child = nullptr;
  wkeWebView view = nullptr;
  std::string base;
  bool topDestroyed = false;
  int closesArrived = 0;  // WM_CLOSE at the main window, however it came
  int closesPosted = 0;   // WM_CLOSE taken from the queue
  int destroyCalls = 0;
  bool topGoneAtDestroy = false;
  void* destroyParam = nullptr;
  bool quit = false;
  std::vector<Json::Value> log;
};

Session* current = nullptr;
int destroyMarker = 0;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (current && window == current->top) {
    switch (message) {
      case WM_SIZE:
        // As the host does: the web window follows the client size.
        if (!current->inContainer && current->view) {
          if (HWND web = static_cast<HWND>(Api().wkeGetWindowHandle(current->view))) {
            MoveWindow(web, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
          }
        }
        return 0;
      case WM_CLOSE:
        ++current->closesArrived;
        break;
      case WM_DESTROY:
        current->topDestroyed = true;
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void WKE_CALL OnWindowDestroy(wkeWebView, void* param) {
  ++current->destroyCalls;
  current->topGoneAtDestroy = current->topDestroyed;
  current->destroyParam = param;
  PostQuitMessage(0);  // as the host's callback does
}

jsValue WKE_CALL EchoArg(jsExecState es) { return Api().jsArg(es, 0); }

// Characters as the keyboard delivers them, posted to the web window, and one
// to the main window, which is not the page's.
jsValue WKE_CALL TypeKeys(jsExecState) {
  constexpr LPARAM kAltDown = 1 << 29;
  PostMessageW(current->child, WM_CHAR, 'a', 1);
  PostMessageW(current->child, WM_CHAR, 0x4E2D, 1);  // 中
  PostMessageW(current->top, WM_CHAR, 'z', 1);
  PostMessageW(current->child, WM_SYSCHAR, '/', 1 | kAltDown);
  PostMessageW(current->child, WM_SYSCHAR, 'x', 1 | kAltDown);
  PostMessageW(current->child, WM_CHAR, 0xD83D, 1);  // one emoji as two UTF-16 units
  PostMessageW(current->child, WM_CHAR, 0xDE00, 1);
  return Api().jsNull();
}

jsValue WKE_CALL DestroyWebWindow(jsExecState) {
  DestroyWindow(current->child);
  return Api().jsNull();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ProbeEngineWin32 : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kHostClass;
    RegisterClassExW(&windowClass);
  }

  void SetUp() override {
    ASSERT_NE(Probe().module, nullptr) << "cannot load " << VORLIX_PROBE_LIBRARY << ": error " << GetLastError();
    ASSERT_TRUE(Probe().missing.empty()) << "first missing entry point: " << Probe().missing.front();
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    program_ = dir_.path() / fs::u8path("程序 目录");
    fs::create_directory(program_);
  }

  void TearDown() override {
    SetEnvironmentVariableW(L"WEBVIEW_PROBE_SCENARIO", nullptr);
    SetEnvironmentVariableW(L"WEBVIEW_PROBE_LOG", nullptr);
    current = nullptr;
  }

  // The host's loop until nothing is left to do: all the probe's work is
  // posted to this thread's queue, so an empty queue means it has stopped.
  void RunUntilQuiet(Session& session) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        session.quit = true;
        continue;
      }
      if (message.message == WM_CLOSE && message.hwnd == session.top) ++session.closesPosted;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // Starts the probe as the host does, in the program folder, and runs the
  // loop until it is quiet. The web window may still be open (keep_open).
  void Start(Session& session) {
    ++runs_;
    const fs::path log = dir_.path() / fs::u8path("日志-" + std::to_string(runs_) + ".log");
    const fs::path scenario = dir_.path() / fs::u8path("场景-" + std::to_string(runs_) + ".json");
    logPath_ = log;
    if (session.scenario) {
      std::ofstream(scenario, std::ios::binary) << *session.scenario;
    }
    SetEnvironmentVariableW(L"WEBVIEW_PROBE_SCENARIO",
                            session.scenario || session.scenarioFileMissing ? scenario.wstring().c_str() : nullptr);
    SetEnvironmentVariableW(L"WEBVIEW_PROBE_LOG", log.wstring().c_str());
    cwd_.emplace(program_);
    std::wstring folder = fs::current_path().wstring();
    std::replace(folder.begin(), folder.end(), L'\\', L'/');
    session.base = "file:///" + platform::Utf16ToUtf8(std::u16string(folder.begin(), folder.end())) + "/";
    current = &session;

    // A client area of 400x300, the web window's default size.
    RECT frame = {0, 0, 400, 300};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    session.top = CreateWindowExW(0, kHostClass, L"主窗口", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(session.top, nullptr);
    ShowWindow(session.top, SW_SHOWNORMAL);
    session.parent = session.top;
    if (session.inContainer) {
      session.parent = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 500, 400, session.top,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
      ASSERT_NE(session.parent, nullptr);
    }

    const WebViewApi& api = Api();
    api.wkeInitializeEx(nullptr);
    api.jsBindFunction("echoArg", EchoArg, 1);
    api.jsBindFunction("typeKeys", TypeKeys, 0);
    api.jsBindFunction("destroyWebWindow", DestroyWebWindow, 0);
    session.view = api.wkeCreateWebWindow(WKE_WINDOW_TYPE_CONTROL, session.parent, session.x, session.y,
                                          session.width, session.height);
    ASSERT_NE(session.view, nullptr);
    api.wkeLoadHTML(session.view, kStartPage);
    api.wkeSetWindowTitleW(session.view, u"沃利克斯数字键练习工具");
    api.wkeOnWindowDestroy(session.view, OnWindowDestroy, &destroyMarker);
    api.wkeShowWindow(session.view, true);
    session.child = static_cast<HWND>(api.wkeGetWindowHandle(session.view));
    ASSERT_NE(session.child, nullptr);
    RunUntilQuiet(session);
  }

  // Ends the host's side (its window, if still there) and reads the log.
  void Finish(Session& session) {
    if (!session.topDestroyed) DestroyWindow(session.top);
    RunUntilQuiet(session);
    EXPECT_EQ(Api().wkeGetWindowHandle(session.view), nullptr) << "a destroyed window keeps its handle";
    std::istringstream lines(ReadAll(logPath_));
    std::vector<std::string> raw;
    for (std::string line; std::getline(lines, line);) raw.push_back(line);
    session.log = ParseAll(raw);
    cwd_.reset();
  }

  void Run(Session& session) {
    Start(session);
    Finish(session);
  }

  test::TempDir dir_;
  fs::path program_;
  fs::path logPath_;
  std::optional<test::ScopedCurrentDir> cwd_;
  int runs_ = 0;
};

// A loaded module's data directory `index`, read from its PE headers as
// the loader reads them.
const IMAGE_DATA_DIRECTORY& DataDirectory(HMODULE module, int index) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  return nt->OptionalHeader.DataDirectory[index];
}

// The names of a loaded module's imports or exports.
std::set<std::string> ImportedLibraries(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const IMAGE_DATA_DIRECTORY& entry = DataDirectory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  std::set<std::string> names;
  for (const auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + entry.VirtualAddress);
       entry.VirtualAddress && import->Name; ++import) {
    std::string name = reinterpret_cast<const char*>(base + import->Name);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    names.insert(name);
  }
  return names;
}

std::set<std::string> ExportedNames(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const IMAGE_DATA_DIRECTORY& entry = DataDirectory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  std::set<std::string> names;
  if (!entry.VirtualAddress) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* nameTable = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.insert(reinterpret_cast<const char*>(base + nameTable[i]));
  return names;
}

TEST(ProbeLibraryWin32, ExportsThePlainEntryPointsAndImportsOnlySystemLibraries) {
  HMODULE module = Probe().module;
  ASSERT_NE(module, nullptr) << "cannot load " << VORLIX_PROBE_LIBRARY;
  std::set<std::string> expected;
#define EXPECTED_NAME(ret, name, params) expected.insert(#name);
  VORLIX_WEBVIEW_ENTRY_POINTS(EXPECTED_NAME)
#undef EXPECTED_NAME
  // Exactly the entry points: no leading underscore, no @N, nothing of the
  // linked-in libraries.
  EXPECT_EQ(ExportedNames(module), expected);
  // The C++ runtime, libgcc and winpthreads are linked in, not imported;
  // the stack protector (libssp) seeds its guard from advapi32's random
  // source.
  for (const std::string& library : ImportedLibraries(module)) {
    EXPECT_TRUE(library == "kernel32.dll" || library == "user32.dll" || library == "msvcrt.dll" ||
                library == "advapi32.dll")
        << library;
  }
}

TEST_F(ProbeEngineWin32, ARunFromTheMessageLoopInAChildWindowOfItsOwn) {
  Session session;
  session.x = 5;
  session.y = 7;
  session.width = 320;
  session.height = 200;
  session.inContainer = true;  // no WM_SIZE handling moves it
  session.scenario = R"({"keep_open": true, "steps": [
    {"request": "css/app.css"},
    {"call": "echoArg", "args": ["中文😀"]}
  ]})";
  Start(session);

  // A shown child of the given parent, of the probe's own class, at the
  // given place and size, with the keyboard focus.
  EXPECT_EQ(GetParent(session.child), session.parent);
  EXPECT_EQ(GetAncestor(session.child, GA_ROOT), session.top);
  const LONG style = GetWindowLongW(session.child, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
  wchar_t className[64] = {};
  GetClassNameW(session.child, className, 64);
  EXPECT_STREQ(className, L"webview-probe");
  RECT rect = {};
  GetWindowRect(session.child, &rect);
  MapWindowPoints(HWND_DESKTOP, session.parent, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.top, 7);
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 200);
  EXPECT_EQ(GetFocus(), session.child);
  Api().wkeShowWindow(session.view, false);
  EXPECT_FALSE(IsWindowVisible(session.child));
  Api().wkeShowWindow(session.view, true);
  EXPECT_TRUE(IsWindowVisible(session.child));
  EXPECT_EQ(session.destroyCalls, 0) << "keep_open: the window stays";
  Finish(session);

  ASSERT_EQ(session.base.rfind("file:///", 0), 0u) << session.base;
  EXPECT_EQ(session.base.find('\\'), std::string::npos) << session.base;
  EXPECT_NE(session.base.find(":/"), std::string::npos) << "a drive letter: " << session.base;
  EXPECT_NE(session.base.find("/程序 目录/"), std::string::npos) << session.base;
  EXPECT_EQ(session.log,
            ParseAll({
                R"({"event":"bind","name":"echoArg","declared":1})",
                R"({"event":"bind","name":"typeKeys","declared":0})",
                R"({"event":"bind","name":"destroyWebWindow","declared":0})",
                R"({"event":"window","width":320,"height":200})",
                std::string(R"({"event":"html","html":")") + kStartPage + R"("})",
                R"({"event":"title","title":"沃利克斯数字键练习工具"})",
                R"({"event":"request","url":")" + session.base + R"(source/tools.html","handled":false})",
                R"({"event":"request","url":")" + session.base + R"(source/css/app.css","handled":false})",
                R"({"event":"call","name":"echoArg","result":{"type":"string","value":"中文😀"}})",
                R"({"event":"done"})",
                R"({"event":"destroyed"})",
            }));
  EXPECT_EQ(session.destroyCalls, 1);
  EXPECT_EQ(session.destroyParam, &destroyMarker);
  EXPECT_TRUE(session.quit);
}

TEST_F(ProbeEngineWin32, CharactersThatReachTheWebWindowAreLogged) {
  Session session;
  session.scenario = R"({"steps": [{"call": "typeKeys"}, {"call": "echoArg", "args": [1]}]})";
  Run(session);
  // Everything but the "z", which went to the main window.
  EXPECT_EQ(LogFrom(session.log, "call"),
            ParseAll({
                R"({"event":"call","name":"typeKeys","result":{"type":"null","value":null}})",
                R"({"event":"char","code":97})",
                R"({"event":"char","code":20013})",
                R"({"event":"char","code":47})",
                R"({"event":"char","code":120})",
                R"({"event":"char","code":55357})",
                R"({"event":"char","code":56832})",
                R"({"event":"call","name":"echoArg","result":{"type":"number","value":1}})",
                R"({"event":"done"})",
                R"({"event":"destroyed"})",
            }));
}

TEST_F(ProbeEngineWin32, MinimisingAndRestoringTheMainWindowIsLoggedAsSizes) {
  Session session;
  session.scenario = R"({"keep_open": true})";
  Start(session);
  RECT client = {};
  GetClientRect(session.top, &client);
  ASSERT_EQ(client.right, 400);
  ASSERT_EQ(client.bottom, 300);
  ShowWindow(session.top, SW_MINIMIZE);
  RunUntilQuiet(session);
  ShowWindow(session.top, SW_RESTORE);
  RunUntilQuiet(session);
  EXPECT_EQ(session.destroyCalls, 0);
  Finish(session);

  EXPECT_EQ(EventsNamed(session.log, "window"), ParseAll({
                                                R"({"event":"window","width":400,"height":300})",
                                                R"({"event":"window","width":0,"height":0})",
                                                R"({"event":"window","width":400,"height":300})",
                                            }));
  // The main window went first and took the web window with it.
  EXPECT_TRUE(session.topGoneAtDestroy);
  EXPECT_EQ(session.destroyCalls, 1);
}

enum class Ending { ByTheProbe, HostDestroysWebWindow, HostDestroysMainWindow };

struct EndCase {
  const char* label;
  const char* scenario;  // one echoArg call runs in each
  Ending ending;
  bool done;              // the steps ran to the end
  bool topGoneAtDestroy;  // the main window went first
  int closesPosted;
};

TEST_F(ProbeEngineWin32, HoweverTheWebWindowEndsItIsReportedOnce) {
  const std::vector<EndCase> cases = {
      {"the probe ends it after the last step", R"({"steps": [{"call": "echoArg", "args": [1]}]})",
       Ending::ByTheProbe, true, false, 0},
      {"a handler destroys it during a call",
       R"({"keep_open": true, "steps": [{"call": "echoArg", "args": [1]}, {"call": "destroyWebWindow"},
          {"call": "echoArg", "args": [2]}]})",
       Ending::ByTheProbe, false, false, 0},
      {"the host destroys it", R"({"keep_open": true, "steps": [{"call": "echoArg", "args": [1]}]})",
       Ending::HostDestroysWebWindow, true, false, 0},
      {"the main window goes", R"({"keep_open": true, "steps": [{"call": "echoArg", "args": [1]}]})",
       Ending::HostDestroysMainWindow, true, true, 0},
      {"close_main, as the close button",
       R"({"keep_open": true, "steps": [{"call": "echoArg", "args": [1]}, {"close_main": true},
          {"call": "echoArg", "args": [3]}]})",
       Ending::ByTheProbe, false, true, 1},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.label);
    Session session;
    session.scenario = c.scenario;
    session.inContainer = true;  // close_main must look past the direct parent
    Start(session);
    if (c.ending == Ending::HostDestroysWebWindow) {
      EXPECT_EQ(session.destroyCalls, 0);
      DestroyWindow(session.child);
      EXPECT_EQ(session.destroyCalls, 1) << "reported from WM_DESTROY, before DestroyWindow returns";
      RunUntilQuiet(session);
    }
    if (c.ending == Ending::ByTheProbe) {
      EXPECT_EQ(session.destroyCalls, 1) << "ended by the run itself";
    }
    Finish(session);  // destroys the main window if it is still there
    EXPECT_FALSE(IsWindow(session.child));
    EXPECT_EQ(session.destroyCalls, 1);
    EXPECT_EQ(EventsNamed(session.log, "destroyed").size(), 1u);
    EXPECT_EQ(session.topGoneAtDestroy, c.topGoneAtDestroy);
    EXPECT_EQ(session.closesPosted, c.closesPosted);
    EXPECT_EQ(session.closesArrived, c.closesPosted) << "WM_CLOSE arrives posted, from the loop";
    // Steps after the window's end are dropped.
    std::vector<Json::Value> echoes;
    for (const Json::Value& call : EventsNamed(session.log, "call")) {
      if (call["name"] == "echoArg") echoes.push_back(call["result"]["value"]);
    }
    EXPECT_EQ(echoes, std::vector<Json::Value>{Json::Value(1)});
    EXPECT_EQ(EventsNamed(session.log, "done").size(), c.done ? 1u : 0u);
  }
}

TEST_F(ProbeEngineWin32, ScenarioErrorsNameTheFileInUtf8) {
  Session session;
  session.scenarioFileMissing = true;
  Run(session);
  const std::vector<Json::Value> errors = EventsNamed(session.log, "scenario_error");
  ASSERT_EQ(errors.size(), 1u);
  const std::string message = errors[0]["message"].asString();
  EXPECT_NE(message.find("cannot read scenario file"), std::string::npos) << message;
  EXPECT_NE(message.find("场景-1.json"), std::string::npos) << message;
  EXPECT_EQ(session.destroyCalls, 1);
}

TEST_F(ProbeEngineWin32, ParentsThatCannotHoldTheWebWindowAreRefused) {
  const WebViewApi& api = Api();
  // A window of another thread: the probe runs on the host's GUI thread.
  HWND foreign = nullptr;
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread other([&] {
    foreign = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetEvent(made);
    WaitForSingleObject(release, INFINITE);
    DestroyWindow(foreign);
  });
  WaitForSingleObject(made, INFINITE);

  test::OutputCapture capture;
  EXPECT_EQ(api.wkeCreateWebWindow(WKE_WINDOW_TYPE_CONTROL, nullptr, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(api.wkeCreateWebWindow(WKE_WINDOW_TYPE_CONTROL, reinterpret_cast<HWND>(0x7ff0), 0, 0, 10, 10),
            nullptr);
  EXPECT_EQ(api.wkeCreateWebWindow(WKE_WINDOW_TYPE_CONTROL, foreign, 0, 0, 10, 10), nullptr);
  const std::string err = capture.err();
  SetEvent(release);
  other.join();
  CloseHandle(made);
  CloseHandle(release);

  EXPECT_NE(err.find("wkeCreateWebWindow: the parent window is not a window"), std::string::npos) << err;
  EXPECT_NE(err.find("wkeCreateWebWindow: the parent window belongs to another thread"), std::string::npos) << err;
}

}  // namespace
}  // namespace vorlix
