// The probe engine end to end: the built library loaded by name as the host
// loads an engine, a GTK window as the host's main window, handlers and
// callbacks registered through the engine interface, and the log read back
// line by line.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_api/load_webview.h"
#include "engine_api/webview_api.h"
#include "tests/probe/probe_log.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

// GTK, fontconfig and friends keep caches until exit that LeakSanitizer
// would report; only leaks reached through these system libraries are
// ignored, never the probe's own.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libfontconfig.so\nleak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libX11.so\nleak:libpango\nleak:libcairo.so\n"
         "leak:libatk\nleak:libdbus\nleak:libgdk_pixbuf\n";
}

namespace vorlix {
namespace {

using test::EventsNamed;
using test::kStartPage;
using test::LogFrom;
using test::Parse;
using test::ParseAll;

constexpr char16_t kTitle[] = u"沃利克斯数字键练习工具";
constexpr char16_t kDevtoolsPath[] = u"/opt/inspector/中文.html";

// The engine's table, resolved by name from the built library; names it lacks.
struct LoadedProbe {
  WebViewApi api;
  std::string error;
  std::vector<std::string> missing;
};

const LoadedProbe& Probe() {
  static const LoadedProbe probe = [] {
    LoadedProbe loaded;
    void* library = dlopen(VORLIX_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      loaded.error = dlerror();
      return loaded;
    }
    ResolveEntryPoints(library, loaded.api, [&](const char* name) { loaded.missing.push_back(name); });
    return loaded;
  }();
  return probe;
}

const WebViewApi& Api() { return Probe().api; }

// What one bound-function call saw: its argument count, then the narrow and
// UTF-16 texts of the arguments from index -1 up to one past the last.
struct CallRecord {
  int count = 0;
  std::vector<std::string> narrow;
  std::vector<std::u16string> wide;
};

struct Session {
  std::optional<std::string> scenario;  // none: WEBVIEW_PROBE_SCENARIO stays unset
  bool scenarioFileMissing = false;     // the variable names a file that is not there
  bool closeWhenChildResized = false;   // keep_open runs that end on a size change

  GtkWidget* window = nullptr;
  void* child = nullptr;
  wkeWebView view = nullptr;
  std::string base;  // file URL of the program folder
  bool parentDestroyed = false;
  bool parentAskedToClose = false;
  bool closing = false;
  int destroyCalls = 0;
  bool parentGoneAtDestroy = false;
  wkeWebView destroyView = nullptr;
  void* destroyParam = nullptr;
  std::vector<std::string> announcedUrls;
  std::vector<CallRecord> calls;
  jsValue lastMade = 0;
  wkeNetJob keptJob = nullptr;
  int devtoolsShown = 0;
  int devtoolsShownBeforeReturn = -1;
  wkeWebView devtoolsView = nullptr;
  void* devtoolsParam = nullptr;
  bool wentQuiet = false;
  bool parentAliveAfterRun = false;
  bool parentStillHoldsChild = false;
  GtkWidget* focusAtTyping = nullptr;
  std::vector<std::string> rawLog;
  std::vector<Json::Value> log;
};

Session* current = nullptr;
int destroyMarker = 0;
int devtoolsMarker = 0;

// Response bodies live as long as the process, as the host's package bytes do.
const std::string kAbc = "abc";
const std::string kTwoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kThreeBlocks =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
    "mnopqrstnopqrstu";

bool WKE_CALL OnLoadUrlBegin(wkeWebView, void*, const char* url, wkeNetJob job) {
  const WebViewApi& api = Api();
  const std::string address = url;
  current->announcedUrls.push_back(address);
  const auto serve = [&](const char* mime, const std::string& body) {
    if (mime) api.wkeNetSetMIMEType(job, mime);
    api.wkeNetSetData(job, const_cast<char*>(body.data()), static_cast<int>(body.size()));
    return true;
  };
  if (address.find("/abc.txt") != std::string::npos) return serve("text/plain", kAbc);
  if (address.find("/empty.bin") != std::string::npos) return serve("application/octet-stream", "");
  if (address.find("/two.txt") != std::string::npos) return serve("text/plain", kTwoBlocks);
  if (address.find("/three.txt") != std::string::npos) return serve(nullptr, kThreeBlocks);
  if (address.find("/negative.bin") != std::string::npos) {
    current->keptJob = job;
    api.wkeNetSetMIMEType(job, "text/plain");
    api.wkeNetSetData(job, const_cast<char*>(kAbc.data()), -1);
    api.wkeNetSetData(job, nullptr, 3);
    return true;
  }
  return false;
}

void WKE_CALL OnWindowDestroy(wkeWebView view, void* param) {
  ++current->destroyCalls;
  current->parentGoneAtDestroy = current->parentDestroyed;
  current->destroyView = view;
  current->destroyParam = param;
  gtk_main_quit();
}

void WKE_CALL OnDevtoolsShown(wkeWebView view, void* param) {
  ++current->devtoolsShown;
  current->devtoolsView = view;
  current->devtoolsParam = param;
}

jsValue WKE_CALL RecordArgs(jsExecState es) {
  const WebViewApi& api = Api();
  CallRecord record;
  record.count = api.jsArgCount(es);
  for (int i = -1; i <= record.count; ++i) {
    record.narrow.emplace_back(api.jsToString(es, api.jsArg(es, i)));
    record.wide.emplace_back(api.jsToStringW(es, api.jsArg(es, i)));
  }
  current->calls.push_back(record);
  return api.jsInt(record.count);
}

jsValue WKE_CALL EchoArg(jsExecState es) { return Api().jsArg(es, 0); }

// Through the UTF-16 text and back into a new script string.
jsValue WKE_CALL EchoWide(jsExecState es) {
  const WebViewApi& api = Api();
  const std::u16string text = api.jsToStringW(es, api.jsArg(es, 0));
  return api.jsStringW(es, text.c_str());
}

jsValue WKE_CALL MakeValue(jsExecState es) {
  const WebViewApi& api = Api();
  const std::string kind = api.jsToString(es, api.jsArg(es, 0));
  jsValue made = 0;
  if (kind == "true") made = api.jsBoolean(true);
  if (kind == "false") made = api.jsBoolean(false);
  if (kind == "int") made = api.jsInt(-2147483647 - 1);
  if (kind == "null") made = api.jsNull();
  if (kind == "text") made = api.jsStringW(es, u"中文\U0001F600");
  if (kind == "missing") made = api.jsArg(es, 7);
  if (kind == "stale") made = current->lastMade;  // made during an earlier call
  current->lastMade = made;
  return made;
}

jsValue WKE_CALL OpenDevtools(jsExecState) {
  const WebViewApi& api = Api();
  api.wkeShowDevtools(current->view, kDevtoolsPath, OnDevtoolsShown, &devtoolsMarker);
  current->devtoolsShownBeforeReturn = current->devtoolsShown;
  return api.jsNull();
}

// Shrinks the web window's share of the main window, as a host layout might.
jsValue WKE_CALL AddBorder(jsExecState) {
  gtk_container_set_border_width(GTK_CONTAINER(current->window), 10);
  return Api().jsNull();
}

// A key press as the window system delivers it: to the host's window, which
// hands it to its focus widget.
void PressKey(guint keyval) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(current->window)));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

jsValue WKE_CALL TypeKeys(jsExecState) {
  current->focusAtTyping = gtk_window_get_focus(GTK_WINDOW(current->window));
  PressKey(GDK_KEY_a);
  PressKey(GDK_KEY_Shift_L);  // no character
  PressKey(gdk_unicode_to_keyval(0x4E2D));
  PressKey(gdk_unicode_to_keyval(0x1F600));
  return Api().jsNull();
}

void OnParentDestroyed(GtkWidget*, gpointer) { current->parentDestroyed = true; }

gboolean OnParentDelete(GtkWidget*, GdkEvent*, gpointer) {
  current->parentAskedToClose = true;
  return FALSE;  // the default handling destroys the window
}

gboolean DestroyParent(gpointer) {
  if (!current->parentDestroyed) gtk_widget_destroy(current->window);
  return G_SOURCE_REMOVE;
}

void OnChildAllocated(GtkWidget*, GdkRectangle* allocation, gpointer) {
  if (current->closing || (allocation->width == 400 && allocation->height == 300)) return;
  current->closing = true;
  g_idle_add(DestroyParent, nullptr);
}

// Runs only when nothing of higher priority is ready: if the probe stops
// without reporting its window's end, the run ends here instead of hanging.
gboolean OnQuiet(gpointer) {
  current->wentQuiet = true;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

class ProbeEngine : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Probe().error.empty()) << Probe().error;
    ASSERT_TRUE(Probe().missing.empty()) << "first missing entry point: " << Probe().missing.front();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run the tests under xvfb-run -a";
    std::filesystem::create_directory(dir_.path() / "program");
  }

  void TearDown() override {
    unsetenv("WEBVIEW_PROBE_SCENARIO");
    unsetenv("WEBVIEW_PROBE_LOG");
  }

  // Starts the probe as the host does (bind, window, start page, title,
  // callbacks, show) in a fresh program folder and runs the main loop until
  // the engine reports its window destroyed.
  void Run(Session& session) {
    const std::filesystem::path program = dir_.path() / "program";
    const std::string logPath = dir_.file("probe-" + std::to_string(++runs_) + ".log");
    test::ScopedCurrentDir cwd(program);
    session.base = "file://" + std::filesystem::canonical(program).generic_string() + "/";
    const std::string scenarioPath = dir_.file("scenario-" + std::to_string(runs_) + ".json");
    if (session.scenario) test::WriteFileBytes(scenarioPath, *session.scenario);
    if (session.scenario || session.scenarioFileMissing) {
      setenv("WEBVIEW_PROBE_SCENARIO", scenarioPath.c_str(), 1);
    } else {
      unsetenv("WEBVIEW_PROBE_SCENARIO");
    }
    setenv("WEBVIEW_PROBE_LOG", logPath.c_str(), 1);
    current = &session;

    const WebViewApi& api = Api();
    session.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(session.window), 400, 300);
    g_signal_connect(session.window, "destroy", G_CALLBACK(OnParentDestroyed), nullptr);
    g_signal_connect(session.window, "delete-event", G_CALLBACK(OnParentDelete), nullptr);
    gtk_widget_show(session.window);

    api.wkeInitializeEx(nullptr);
    api.jsBindFunction("recordArgs", RecordArgs, 3);
    api.jsBindFunction("echoArg", EchoArg, 1);
    api.jsBindFunction("echoWide", EchoWide, 1);
    api.jsBindFunction("makeValue", MakeValue, 1);
    api.jsBindFunction("openDevtools", OpenDevtools, 0);
    api.jsBindFunction("addBorder", AddBorder, 0);
    api.jsBindFunction("typeKeys", TypeKeys, 0);
    session.view = api.wkeCreateWebWindow(WKE_WINDOW_TYPE_CONTROL, session.window, 0, 0, 400, 300);
    ASSERT_NE(session.view, nullptr);
    api.wkeLoadHTML(session.view, kStartPage);
    api.wkeSetWindowTitleW(session.view, kTitle);
    api.wkeOnLoadUrlBegin(session.view, OnLoadUrlBegin, nullptr);
    api.wkeOnWindowDestroy(session.view, OnWindowDestroy, &destroyMarker);
    api.wkeShowWindow(session.view, true);
    session.child = api.wkeGetWindowHandle(session.view);
    ASSERT_TRUE(session.child && GTK_IS_WIDGET(session.child));
    EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(session.child)), session.window);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(session.child)));
    if (session.closeWhenChildResized) {
      g_signal_connect(session.child, "size-allocate", G_CALLBACK(OnChildAllocated), nullptr);
    }

    const guint quiet =
        session.closeWhenChildResized ? 0 : g_idle_add_full(G_PRIORITY_LOW, OnQuiet, nullptr, nullptr);
    gtk_main();
    if (!session.wentQuiet && quiet) g_source_remove(quiet);
    EXPECT_FALSE(session.wentQuiet) << "the probe stopped without reporting its window destroyed";
    EXPECT_EQ(api.wkeGetWindowHandle(session.view), nullptr) << "a destroyed window keeps its handle";

    std::istringstream lines(test::ReadFileBytes(logPath));
    for (std::string line; std::getline(lines, line);) session.rawLog.push_back(line);
    session.log = ParseAll(session.rawLog);
    session.parentAliveAfterRun = !session.parentDestroyed;
    if (session.parentAliveAfterRun) {
      session.parentStillHoldsChild = gtk_bin_get_child(GTK_BIN(session.window)) != nullptr;
      gtk_widget_destroy(session.window);
    }
    current = nullptr;
  }

  test::TempDir dir_;
  int runs_ = 0;
};

TEST_F(ProbeEngine, FollowsTheRedirectAndAnnouncesEveryRequest) {
  Session session;
  session.scenario = R"({"steps": [
    {"request": "css/abc.txt"},
    {"request": "../up/./empty.bin"},
    {"request": "/abs/two.txt?v=3"},
    {"request": "img/../three.txt#part"},
    {"request": "https://example.org/a/../b?q=1#top"},
    {"request": "?only=query"},
    {"request": "deep/er/../.."},
    {"call": "nobodyBoundThis", "args": [1]}
  ]})";
  Run(session);

  const std::string& base = session.base;
  ASSERT_EQ(base.rfind("file:///", 0), 0u);
  ASSERT_NE(base.compare(0, 9, "file:////"), 0) << base;
  const std::string page = base + "source/tools.html";
  EXPECT_EQ(
      session.log,
      ParseAll({
          R"({"event":"bind","name":"recordArgs","declared":3})",
          R"({"event":"bind","name":"echoArg","declared":1})",
          R"({"event":"bind","name":"echoWide","declared":1})",
          R"({"event":"bind","name":"makeValue","declared":1})",
          R"({"event":"bind","name":"openDevtools","declared":0})",
          R"({"event":"bind","name":"addBorder","declared":0})",
          R"({"event":"bind","name":"typeKeys","declared":0})",
          R"({"event":"window","width":400,"height":300})",
          std::string(R"({"event":"html","html":")") + kStartPage + R"("})",
          R"({"event":"title","title":"沃利克斯数字键练习工具"})",
          R"({"event":"request","url":")" + page + R"(","handled":false})",
          R"({"event":"request","url":")" + base +
              R"(source/css/abc.txt","handled":true,"mime":"text/plain","length":3,)"
              R"("sha256":"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"})",
          R"({"event":"request","url":")" + base +
              R"(up/empty.bin","handled":true,"mime":"application/octet-stream",)"
              R"("length":0,"sha256":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"})",
          R"({"event":"request","url":"file:///abs/two.txt?v=3","handled":true,"mime":"text/plain","length":56,)"
          R"("sha256":"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"})",
          R"({"event":"request","url":")" + base +
              R"(source/three.txt#part","handled":true,"mime":null,"length":112,)"
              R"("sha256":"cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"})",
          R"({"event":"request","url":"https://example.org/a/../b?q=1#top","handled":false})",
          R"({"event":"request","url":")" + page + R"(?only=query","handled":false})",
          R"({"event":"request","url":")" + base + R"(source/","handled":false})",
          R"({"event":"call","name":"nobodyBoundThis","error":"not bound"})",
          R"({"event":"done"})",
          R"({"event":"destroyed"})",
      }));
  // The host saw each address exactly as logged.
  std::vector<std::string> loggedUrls;
  for (const Json::Value& request : EventsNamed(session.log, "request"))
    loggedUrls.push_back(request["url"].asString());
  EXPECT_EQ(session.announcedUrls, loggedUrls);
  // One compact object per line, "event" first.
  for (const std::string& raw : session.rawLog) {
    EXPECT_EQ(raw.rfind("{\"event\":", 0), 0u) << raw;
    EXPECT_EQ(raw.find(": "), std::string::npos) << raw;
  }
  // The probe ended its own child and left the host's window alone.
  EXPECT_EQ(session.destroyCalls, 1);
  EXPECT_EQ(session.destroyView, session.view);
  EXPECT_EQ(session.destroyParam, &destroyMarker);
  EXPECT_FALSE(session.parentGoneAtDestroy);
  EXPECT_TRUE(session.parentAliveAfterRun);
  EXPECT_FALSE(session.parentStillHoldsChild);
}

TEST_F(ProbeEngine, CallsHandArgumentsOverAndLogTheirResults) {
  Session session;
  session.scenario = R"({"steps": [
    {"call": "recordArgs"},
    {"call": "recordArgs", "args": ["中文😀", 2.5, false, null, "a\u0000b", ""]},
    {"call": "echoArg", "args": ["a\u0000b"]},
    {"call": "echoArg", "args": [7]},
    {"call": "echoArg", "args": [-0.5]},
    {"call": "echoArg", "args": [true]},
    {"call": "echoArg", "args": [null]},
    {"call": "echoArg"},
    {"call": "echoWide", "args": ["中文😀"]},
    {"call": "makeValue", "args": ["true"]},
    {"call": "makeValue", "args": ["false"]},
    {"call": "makeValue", "args": ["int"]},
    {"call": "makeValue", "args": ["null"]},
    {"call": "makeValue", "args": ["text"]},
    {"call": "makeValue", "args": ["missing"]},
    {"call": "makeValue", "args": ["stale"]}
  ]})";
  Run(session);

  ASSERT_EQ(session.calls.size(), 2u);
  const CallRecord& none = session.calls[0];
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.narrow, (std::vector<std::string>{"undefined", "undefined"}));
  EXPECT_EQ(none.wide, (std::vector<std::u16string>{u"undefined", u"undefined"}));

  const CallRecord& kinds = session.calls[1];
  EXPECT_EQ(kinds.count, 6);
  EXPECT_EQ(kinds.narrow, (std::vector<std::string>{"undefined", "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80",
                                                    "2.5", "false", "null", "a", "", "undefined"}));
  EXPECT_EQ(kinds.wide, (std::vector<std::u16string>{u"undefined", u"中文\U0001F600", u"2.5", u"false",
                                                     u"null", u"a", u"", u"undefined"}));
  EXPECT_EQ(kinds.wide[1].size(), 4u) << "two characters and one surrogate pair";

  EXPECT_EQ(EventsNamed(session.log, "call"),
            ParseAll({
                R"({"event":"call","name":"recordArgs","result":{"type":"number","value":0}})",
                R"({"event":"call","name":"recordArgs","result":{"type":"number","value":6}})",
                R"({"event":"call","name":"echoArg","result":{"type":"string","value":"a\u0000b"}})",
                R"({"event":"call","name":"echoArg","result":{"type":"number","value":7}})",
                R"({"event":"call","name":"echoArg","result":{"type":"number","value":-0.5}})",
                R"({"event":"call","name":"echoArg","result":{"type":"boolean","value":true}})",
                R"({"event":"call","name":"echoArg","result":{"type":"null","value":null}})",
                R"({"event":"call","name":"echoArg","result":{"type":"undefined","value":null}})",
                R"({"event":"call","name":"echoWide","result":{"type":"string","value":"中文😀"}})",
                R"({"event":"call","name":"makeValue","result":{"type":"boolean","value":true}})",
                R"({"event":"call","name":"makeValue","result":{"type":"boolean","value":false}})",
                R"({"event":"call","name":"makeValue","result":{"type":"number","value":-2147483648}})",
                R"({"event":"call","name":"makeValue","result":{"type":"null","value":null}})",
                R"({"event":"call","name":"makeValue","result":{"type":"string","value":"中文😀"}})",
                R"({"event":"call","name":"makeValue","result":{"type":"undefined","value":null}})",
                R"({"event":"call","name":"makeValue","error":"invalid result"})",
            }));
  // Chinese and emoji are written as UTF-8, not as \u escapes.
  bool rawUtf8 = false;
  for (const std::string& raw : session.rawLog) {
    if (raw.find("\"echoWide\"") != std::string::npos) {
      rawUtf8 = raw.find("\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80") != std::string::npos;
    }
  }
  EXPECT_TRUE(rawUtf8);
}

struct NumberCase {
  const char* json;  // as written in the scenario
  const char* text;  // as a script prints it
};

TEST_F(ProbeEngine, NumberTextsAreTheShortestScriptForm) {
  const std::vector<NumberCase> cases = {
      {"2", "2"},
      {"2.5", "2.5"},
      {"0.1", "0.1"},
      {"-0.0", "0"},
      {"-42", "-42"},
      {"100", "100"},
      {"1e20", "100000000000000000000"},
      {"1e21", "1e+21"},
      {"123456.789", "123456.789"},
      {"0.000001", "0.000001"},
      {"1e-7", "1e-7"},
      {"-1.5e-7", "-1.5e-7"},
      {"1.23e-18", "1.23e-18"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"9007199254740993", "9007199254740992"},
      {"5e-324", "5e-324"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"NaN", "NaN"},
      {"Infinity", "Infinity"},
      {"-Infinity", "-Infinity"},
  };
  std::string args;
  std::vector<std::string> narrow = {"undefined"};
  std::vector<std::u16string> wide = {u"undefined"};
  for (const NumberCase& c : cases) {
    args += (args.empty() ? "" : ",") + std::string(c.json);
    narrow.emplace_back(c.text);
    wide.emplace_back(std::u16string(c.text, c.text + std::char_traits<char>::length(c.text)));
  }
  narrow.emplace_back("undefined");
  wide.emplace_back(u"undefined");

  Session session;
  session.scenario = R"({"steps": [{"call": "recordArgs", "args": [)" + args + "]}]}";
  Run(session);
  ASSERT_EQ(session.calls.size(), 1u);
  EXPECT_EQ(session.calls[0].count, static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(session.calls[0].narrow.at(i + 1), narrow[i + 1]) << cases[i].json;
  }
  EXPECT_EQ(session.calls[0].narrow, narrow);
  EXPECT_EQ(session.calls[0].wide, wide);
}

TEST_F(ProbeEngine, DevtoolsAreShownFromTheMainLoopAfterTheCall) {
  Session session;
  session.scenario = R"({"steps": [{"call": "openDevtools"}, {"request": "after.html"}]})";
  Run(session);

  EXPECT_EQ(session.devtoolsShownBeforeReturn, 0) << "the callback ran inside wkeShowDevtools";
  EXPECT_EQ(session.devtoolsShown, 1);
  EXPECT_EQ(session.devtoolsView, session.view);
  EXPECT_EQ(session.devtoolsParam, &devtoolsMarker);
  EXPECT_EQ(LogFrom(session.log, "devtools"),
            ParseAll({
                R"({"event":"devtools","path":"/opt/inspector/中文.html"})",
                R"({"event":"call","name":"openDevtools","result":{"type":"null","value":null}})",
                R"({"event":"devtools_shown"})",
                R"({"event":"request","url":")" + session.base + R"(source/after.html","handled":false})",
                R"({"event":"done"})",
                R"({"event":"destroyed"})",
            }));
}

TEST_F(ProbeEngine, CloseMainClosesTheMainWindowAsTheUserWould) {
  Session session;
  session.scenario =
      R"({"keep_open": true, "steps": [{"call": "echoArg", "args": [1]}, {"close_main": true}]})";
  Run(session);

  EXPECT_TRUE(session.parentAskedToClose) << "closed without the window's close request";
  EXPECT_FALSE(session.parentAliveAfterRun);
  EXPECT_TRUE(session.parentGoneAtDestroy) << "the child went before its window";
  EXPECT_EQ(session.destroyCalls, 1);
  EXPECT_EQ(LogFrom(session.log, "call"),
            ParseAll({
                R"({"event":"call","name":"echoArg","result":{"type":"number","value":1}})",
                R"({"event":"done"})",
                R"({"event":"destroyed"})",
            }));
}

TEST_F(ProbeEngine, KeepOpenFollowsSizeChangesUntilTheHostEnds) {
  Session session;
  session.scenario = R"({"keep_open": true, "steps": [{"call": "addBorder"}]})";
  session.closeWhenChildResized = true;
  Run(session);

  // The probe left its window open after the last step; the host's window
  // went first and took the child with it.
  EXPECT_TRUE(session.parentGoneAtDestroy);
  EXPECT_EQ(session.destroyCalls, 1);
  const std::vector<Json::Value> sizes = EventsNamed(session.log, "window");
  EXPECT_EQ(sizes, ParseAll({
                       R"({"event":"window","width":400,"height":300})",
                       R"({"event":"window","width":380,"height":280})",
                   }));
  EXPECT_EQ(LogFrom(session.log, "call"),
            ParseAll({
                R"({"event":"call","name":"addBorder","result":{"type":"null","value":null}})",
                R"({"event":"done"})",
                R"({"event":"window","width":380,"height":280})",
                R"({"event":"destroyed"})",
            }));
}

TEST_F(ProbeEngine, CharactersTypedIntoTheWindowAreLogged) {
  Session session;
  session.scenario = R"({"steps": [{"call": "typeKeys"}]})";
  Run(session);
  // The web window has the keyboard from the start.
  EXPECT_EQ(session.focusAtTyping, session.child);
  EXPECT_EQ(LogFrom(session.log, "char"), ParseAll({
                                          R"({"event":"char","code":97})",
                                          R"({"event":"char","code":20013})",
                                          R"({"event":"char","code":128512})",
                                          R"({"event":"call","name":"typeKeys","result":{"type":"null","value":null}})",
                                          R"({"event":"done"})",
                                          R"({"event":"destroyed"})",
                                      }));
}

struct ScenarioCase {
  const char* label;
  std::optional<std::string> text;  // none: the file is not there
  const char* message;              // part of the scenario_error message
};

TEST_F(ProbeEngine, ABadScenarioIsReportedAndRunsNoStep) {
  const std::string call = R"({"call": "echoArg", "args": [1]})";
  const std::vector<ScenarioCase> cases = {
      {"missing file", std::nullopt, "cannot read scenario file"},
      {"not JSON", "{\"steps\": [" + call, "not valid JSON"},
      {"trailing text", "{\"steps\": [" + call + "]} x", "not valid JSON"},
      {"not an object", "[" + call + "]", "must be a JSON object"},
      {"misspelt step", "{\"steps\": [" + call + ", {\"reqest\": \"a.css\"}]}",
       "steps[1]: unknown member \"reqest\""},
      {"two kinds in one step", "{\"steps\": [{\"call\": \"echoArg\", \"request\": \"a.css\"}]}",
       "steps[0]: needs exactly one"},
      {"object argument", "{\"steps\": [{\"call\": \"echoArg\", \"args\": [{}]}]}", "steps[0].args[0]"},
      {"close_main false", "{\"steps\": [" + call + ", {\"close_main\": false}]}", "must be true"},
      {"signal without close_main", "{\"steps\": [{\"call\": \"echoArg\", \"signal\": 15}]}",
       "\"signal\" belongs to close_main"},
      {"signal not a number", "{\"steps\": [{\"close_main\": true, \"signal\": \"TERM\"}]}",
       "\"signal\" must be a signal number"},
      {"keep_open not a flag", "{\"keep_open\": 1, \"steps\": []}", "\"keep_open\" must be"},
  };
  for (const ScenarioCase& c : cases) {
    SCOPED_TRACE(c.label);
    Session session;
    session.scenario = c.text;
    session.scenarioFileMissing = !c.text;
    Run(session);
    const std::vector<Json::Value> errors = EventsNamed(session.log, "scenario_error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["message"].asString().find(c.message), std::string::npos) << errors[0]["message"];
    EXPECT_TRUE(EventsNamed(session.log, "call").empty());
    EXPECT_EQ(LogFrom(session.log, "scenario_error").size(), 3u) << "scenario_error, done, destroyed";
    EXPECT_EQ(session.destroyCalls, 1);
  }
}

TEST_F(ProbeEngine, WithoutAScenarioOnlyTheRedirectRuns) {
  Session session;
  Run(session);
  EXPECT_EQ(LogFrom(session.log, "request"),
            ParseAll({
                R"({"event":"request","url":")" + session.base + R"(source/tools.html","handled":false})",
                R"({"event":"done"})",
                R"({"event":"destroyed"})",
            }));
  EXPECT_EQ(session.destroyCalls, 1);
}

TEST_F(ProbeEngine, HostMistakesAreRefusedWithAMessageAndNoCrash) {
  const WebViewApi& api = Api();
  test::OutputCapture capture;
  GtkWidget* label = gtk_label_new("not a container");
  g_object_ref_sink(label);
  EXPECT_EQ(api.wkeCreateWebWindow(1, label, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(api.wkeCreateWebWindow(WKE_WINDOW_TYPE_CONTROL, label, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(api.wkeCreateWebWindow(WKE_WINDOW_TYPE_CONTROL, nullptr, 0, 0, 10, 10), nullptr);
  g_object_unref(label);
  int notAView = 0;
  const auto bogusView = reinterpret_cast<wkeWebView>(&notAView);
  api.wkeLoadHTML(bogusView, kStartPage);
  EXPECT_EQ(api.wkeGetWindowHandle(bogusView), nullptr);
  EXPECT_EQ(api.jsArgCount(nullptr), 0);
  EXPECT_STREQ(api.jsToString(nullptr, api.jsArg(nullptr, 0)), "undefined");
  EXPECT_STREQ(api.jsToString(nullptr, 0x7777), "undefined");
  api.jsBindFunction(nullptr, EchoArg, 1);

  Session session;
  session.scenario = R"({"steps": [{"request": "negative.bin"}]})";
  Run(session);
  api.wkeNetSetMIMEType(session.keptJob, "text/html");  // the request is over
  const std::string err = capture.err();

  EXPECT_EQ(LogFrom(session.log, "request").at(1),
            Parse(R"({"event":"request","url":")" + session.base +
                  R"(source/negative.bin","handled":true,"mime":"text/plain","length":0,)"
                  R"("sha256":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"})"));
  for (const char* complaint :
       {"only child windows (type 2)", "not a GTK container", "not a view of this engine",
        "jsArgCount: not the execution state", "jsToString: not a script value", "a binding needs a name",
        "wkeNetSetData: no body of -1 bytes", "wkeNetSetData: no body of 3 bytes",
        "wkeNetSetMIMEType: not the job of the request being announced"}) {
    EXPECT_NE(err.find(complaint), std::string::npos) << complaint << "\n" << err;
  }
  EXPECT_EQ(EventsNamed(session.log, "bind").size(), 7u) << "a refused binding is not logged";
}

}  // namespace
}  // namespace vorlix
