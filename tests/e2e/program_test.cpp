// The built program with the probe engine: the start in its order, the
// requests answered from the package, the script functions as a page calls
// them, and every way the start can stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "bridge/text_conversion.h"
#include "db/user_database.h"
#include "tests/support/program_harness.h"
#include "tests/support/sqlcipher_shell.h"
#include "tests/support/stdout_capture.h"

namespace vorlix::test {
namespace {

std::string Sha256(const std::string& path) {
  std::string command = "sha256sum '" + path + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  char digest[65] = {};
  if (!pipe || std::fread(digest, 1, 64, pipe) != 64) digest[0] = 0;
  if (pipe) pclose(pipe);
  return digest;
}

std::string Shell(const ProgramFolder& folder, const std::string& commands) {
  bool ok = false;
  std::string out = SqlcipherShell(folder.dbPath(), dbPassphrase, commands, &ok);
  EXPECT_TRUE(ok) << out;
  return out;
}

Json::Value Text(const std::string& utf8) { return Json::Value(utf8); }

Json::Value Result(const char* type, const Json::Value& value) {
  Json::Value result;
  result["type"] = type;
  result["value"] = value;
  return result;
}

TEST(Program, StartsInOrderAndServesTheRedirectFromThePackage) {
  ProgramFolder folder;
  const ProgramRun run = folder.Run(Steps({}));
  ASSERT_FALSE(run.timedOut) << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.boxes.empty()) << run.err;

  const char* const names[] = {"jsIsDebug",     "jsDevTools",   "jsSelectDir",    "jsSelectFile", "jsGetSaveFile",
                               "jsOpenUrl",     "jsGetJson",    "jsSetJson",      "jsTableQuery", "jsTableGetOne",
                               "jsTableCount",  "jsTableInsert", "jsTableUpdate", "jsTableDelete", "getConfig",
                               "getVersion",    "getSysInfo",   "getNumErrCount", "exportCsv",    "jsTableBatch",
                               "jsReadTextFile", "jsWriteTextFile", "jsListFiles"};
  const int declared[] = {0, 1, 0, 2, 2, 1, 1, 1, 4, 3, 2, 2, 3, 2, 0, 0, 0, 0, 1, 1, 1, 3, 2};
  static_assert(std::size(names) == std::size(declared));
  const std::vector<Json::Value> binds = run.Events("bind");
  ASSERT_EQ(binds.size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(binds[i]["name"].asString(), names[i]);
    EXPECT_EQ(binds[i]["declared"].asInt(), declared[i]) << names[i];
  }

  // Bind before the web window; then the start page and its callbacks.
  std::vector<std::string> order;
  for (const Json::Value& event : run.log) order.push_back(event["event"].asString());
  const auto first = [&](const std::string& kind) {
    return std::find(order.begin(), order.end(), kind) - order.begin();
  };
  EXPECT_LT(first("bind"), first("window"));
  EXPECT_LT(first("window"), first("html"));
  EXPECT_LT(first("html"), first("request"));

  const std::vector<Json::Value> windows = run.Events("window");
  ASSERT_FALSE(windows.empty());
  // The client area: the whole window on Linux, less its frame on Windows.
  EXPECT_LE(windows[0]["width"].asInt(), 1200);
  EXPECT_GT(windows[0]["width"].asInt(), 1150);
  EXPECT_LE(windows[0]["height"].asInt(), 700);
  EXPECT_GT(windows[0]["height"].asInt(), 600);
  if (!Target().wine) {
    EXPECT_EQ(windows[0]["width"].asInt(), 1200);
  }
  EXPECT_EQ(run.Events("html").at(0)["html"].asString(),
            "<html><head><title>Index</title></head><body style='text-align:center;'>Loading..."
            "<script>location.href='source/tools.html';</script></body></html>");
  EXPECT_EQ(run.Events("title").at(0)["title"].asString(), "沃利克斯数字键练习工具");

  const Json::Value redirect = run.Events("request").at(0);
  EXPECT_EQ(redirect["url"].asString(), folder.FileUrl("source/tools.html"));
  EXPECT_TRUE(redirect["handled"].asBool());
  EXPECT_EQ(redirect["mime"].asString(), "text/html");
  EXPECT_EQ(redirect["length"].asUInt(), ProgramFolder::DefaultFiles()["tools.html"].size());

  // The program's own diagnostics: package lines and both hook lines (on
  // Linux the debugger lines are on standard error).
  EXPECT_NE(run.out.find(Narrow("文件版本=1\n")), std::string::npos);
  if (!Target().wine) {
    EXPECT_NE(run.err.find("Read Source  tools.html\r\n"), std::string::npos);
    EXPECT_NE(run.err.find("OnLoadUrlBegin  " + folder.FileUrl("source/tools.html") + "\r\n"), std::string::npos);
    EXPECT_NE(run.err.find("Url Loction  tools.html\r\n"), std::string::npos);
  }
  EXPECT_EQ(run.Events("destroyed").size(), 1u);
}

TEST(Program, RequestsBelowSourceAreServedOthersFallThrough) {
  ProgramFolder folder;
  const ProgramRun run = folder.Run(Steps({Request("js/app.js?v=3"), Request("CSS/App.CSS"),
                                           Request("img/logo.png"), Request("js/missing.js"),
                                           Request("http://example.invalid/source/tools.html"),
                                           Request("https://example.invalid/source/js/app.js")}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<Json::Value> requests = run.Events("request");
  ASSERT_EQ(requests.size(), 7u);
  const auto files = ProgramFolder::DefaultFiles();
  struct Expected {
    bool handled;
    const char* mime;
    const char* entry;
  } expected[] = {{true, "text/html", "tools.html"},
                  {true, "application/x-javascript", "js/app.js"},
                  {true, "text/css", "css/app.css"},
                  {true, "image/png", "img/logo.png"},
                  {false, nullptr, nullptr},
                  {false, nullptr, nullptr},
                  {false, nullptr, nullptr}};
  TempDir scratch;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i]["handled"].asBool(), expected[i].handled) << requests[i]["url"].asString();
    if (!expected[i].handled) continue;
    EXPECT_EQ(requests[i]["mime"].asString(), expected[i].mime);
    const std::string body = files.at(expected[i].entry);
    EXPECT_EQ(requests[i]["length"].asUInt(), body.size());
    WriteFileBytes(scratch.file("body"), body);
    EXPECT_EQ(requests[i]["sha256"].asString(), Sha256(scratch.file("body")));
  }
}

TEST(Program, TableFunctionsKeepChineseTextAsGbk) {
  ProgramFolder folder;
  const std::string row = R"({"typedesc":"数字键练习","errstr":"1231","rate":98.5})";
  const ProgramRun run = folder.Run(Steps({
      Call("jsTableInsert", {Text("records"), Text(row)}),
      Call("jsTableQuery", {Text("records"), Text("typedesc,errstr"), Text("typedesc='数字键练习'"), Text("id")}),
      Call("jsTableCount", {Text("records")}),
      Call("getNumErrCount"),
  }));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Result("jsTableInsert"), Result("boolean", true));
  EXPECT_EQ(run.Result("jsTableQuery"), Result("string", Text(R"([{"errstr":"1231","typedesc":"数字键练习"}])")));
  EXPECT_EQ(run.Result("jsTableCount"), Result("number", 1));
  EXPECT_EQ(run.Result("getNumErrCount"),
            Result("string", Text(R"({"n0":0,"n1":2,"n2":1,"n3":1,"n4":0,"n5":0,"n6":0,"n7":0,"n8":0,"n9":0})")));
  EXPECT_EQ(Shell(folder, "select hex(typedesc) from records;\n"),
            "CAFDD7D6BCFCC1B7CFB0\n");  // 数字键练习 in code page 936
}

TEST(Program, EmptyHistoryStatisticsAndExport) {
  ProgramFolder folder;
  const std::string target = folder.path("history.csv");
  const ProgramRun run = folder.Run(Steps({Call("getNumErrCount"), Call("exportCsv", {Text(target)})}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Result("getNumErrCount"),
            Result("string", Text(R"({"n0":"","n1":"","n2":"","n3":"","n4":"","n5":"","n6":"","n7":"","n8":"","n9":""})")));
  EXPECT_EQ(run.Result("exportCsv"), Result("boolean", true));
  EXPECT_EQ(ReadFileBytes(target), Narrow("日前时间,类型,字数,耗时(s),综合速度,速度(pm),正确率(%),错误") + "\r\n");
}

TEST(Program, ExportWritesTheHistoryLines) {
  ProgramFolder folder;
  ASSERT_EQ(folder.Run(Steps({})).exitCode, 0);  // creates the database
  Shell(folder,
        "insert into records(date_time, typedesc, totalnum, totalsec, score, speed, rate, errnum) "
        "values (NULL, 'a,b', 12, 30, 1.005, 2, 98.5, NULL), ('2026-12-22 10:00:00', 'x', 1, 2, 3, 4, 100, 5);\n");
  const std::string target = folder.path("out.csv");
  const ProgramRun run = folder.Run(Steps({Call("exportCsv", {Text(target)}), Call("exportCsv")}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Result("exportCsv", 0), Result("boolean", true));
  EXPECT_EQ(run.Result("exportCsv", 1), Result("boolean", false));  // no argument: no file
  EXPECT_EQ(ReadFileBytes(target), Narrow("日前时间,类型,字数,耗时(s),综合速度,速度(pm),正确率(%),错误") +
                                       "\r\n,a,b,12,30,1.00,2.00,98.50,0\r\n"
                                       "2026-12-22 10:00:00,x,1,2,3.00,4.00,100.00,5\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path("undefined")));
}

TEST(Program, TooFewArgumentsAndDatabaseErrors) {
  ProgramFolder folder;
  const ProgramRun run = folder.Run(Steps({
      Call("jsTableQuery", {Text("records")}), Call("jsTableGetOne"), Call("jsTableCount"), Call("jsTableInsert"),
      Call("jsTableUpdate", {Text("records")}), Call("jsTableDelete"), Call("jsOpenUrl"),
      Call("jsTableQuery", {Text("nothing"), Text("*")}), Call("jsTableGetOne", {Text("nothing"), Text("*")}),
      Call("jsTableCount", {Text("nothing")}), Call("jsTableInsert", {Text("nothing"), Text("{\"a\":1}")}),
      Call("jsTableDelete", {Text("nothing")}), Call("jsTableQuery", {Text("records"), Text("*")}),
      Call("jsTableGetOne", {Text("records"), Text("*")}), Call("noSuchFunction")}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json::Value null;
  EXPECT_EQ(run.Result("jsTableQuery", 0), Result("null", null));
  EXPECT_EQ(run.Result("jsTableGetOne", 0), Result("null", null));
  EXPECT_EQ(run.Result("jsTableCount", 0), Result("number", 0));
  EXPECT_EQ(run.Result("jsTableInsert", 0), Result("boolean", false));
  EXPECT_EQ(run.Result("jsTableUpdate", 0), Result("boolean", false));
  EXPECT_EQ(run.Result("jsTableDelete", 0), Result("boolean", false));
  EXPECT_EQ(run.Result("jsOpenUrl", 0), Result("null", null));
  EXPECT_EQ(run.Result("jsTableQuery", 1), Result("string", "[]"));
  EXPECT_EQ(run.Result("jsTableGetOne", 1), Result("string", "{}"));
  EXPECT_EQ(run.Result("jsTableCount", 1), Result("number", -1));
  EXPECT_EQ(run.Result("jsTableInsert", 1), Result("boolean", false));
  EXPECT_EQ(run.Result("jsTableDelete", 1), Result("boolean", false));
  EXPECT_EQ(run.Result("jsTableQuery", 2), Result("string", "[]"));
  EXPECT_EQ(run.Result("jsTableGetOne", 2), Result("string", "{}"));
  EXPECT_EQ(run.Result("noSuchFunction")["error"].asString(), "not bound");
  EXPECT_NE(run.out.find("ERROR:execQuery database error:SQLITE_ERROR[1]: no such table: nothing\n"),
            std::string::npos);
}

TEST(Program, InformationJsonAndDeveloperTools) {
  ProgramFolder folder;
  const ProgramRun run = folder.Run(Steps({Call("getVersion", {Text("ignored")}), Call("jsGetJson"),
                                           Call("jsSetJson", {Text(R"({"b":1,"a":"中文"})")}),
                                           Call("getConfig"), Call("jsDevTools"), Call("jsIsDebug")}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Result("getVersion"),
            Result("string", Text(R"({"caption":"沃利克斯数字键练习工具@岚石软件","pubdate":"2021-01-03","version":"3.1.0"})")));
  EXPECT_EQ(run.Result("jsGetJson"), Result("string", Text(R"({"age":20,"array1":[123,2.56,"张三","ABC"],"name":"王五"})")));
  EXPECT_EQ(run.Result("jsSetJson"), Result("string", Text(R"({"a":"中文","b":1})")));
  const std::string config = run.Result("getConfig")["value"].asString();
  EXPECT_NE(config.find(R"("diy_len":12,"piaoname":"中国人民银行")"), std::string::npos) << config;
  const std::vector<Json::Value> devtools = run.Events("devtools");
  ASSERT_EQ(devtools.size(), 1u);
  EXPECT_EQ(run.Events("devtools_shown").size(), 1u);
  const std::string::size_type shown = run.out.find("jsDevTools\n");
  ASSERT_NE(shown, std::string::npos);
  EXPECT_NE(run.out.find("OnShowDevTool\n", shown), std::string::npos);
}

struct StopCase {
  const char* label;
  void (*prepare)(ProgramFolder&);
  const char* caption;
  std::string text;
};

class ProgramStops : public testing::TestWithParam<StopCase> {};

TEST_P(ProgramStops, ShowTheReasonAndEndWithZero) {
  ProgramFolder folder;
  GetParam().prepare(folder);
  const ProgramRun run = folder.Run(Steps({}));
  ASSERT_FALSE(run.timedOut) << run.err;
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.boxes.size(), 1u) << run.err;
  EXPECT_EQ(run.boxes[0].caption, GetParam().caption);
  EXPECT_EQ(run.boxes[0].text, GetParam().text);
  EXPECT_TRUE(run.Events("html").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramStops,
    testing::Values(
        StopCase{"MissingPackage", [](ProgramFolder& f) { f.RemovePackage(); }, "错误", "程序目录下缺少source.dll"},
        StopCase{"BadPackageVersion", [](ProgramFolder& f) { f.WriteRaw("source.dll", std::string(4, '\0')); },
                 "错误", "程序目录下source.dll错误"},
        StopCase{"MissingEngine", [](ProgramFolder& f) { f.RemoveEngine(); }, "错误",
                 "程序目录下缺少" + Target().engineName},
        StopCase{"UnloadableEngine", [](ProgramFolder& f) { f.WriteRaw(Target().engineName, "not a library"); },
                 "错误", "无法加载" + Target().engineName},
        StopCase{"UnreadableDatabase",
                 [](ProgramFolder& f) { f.WriteRaw("userdata.db", std::string(4096, 'x')); }, "警告",
                 "open database error:UNKNOWN_ERROR[26]: file is encrypted or is not a database"}),
    [](const testing::TestParamInfo<StopCase>& param) { return param.param.label; });

// An engine without wkeCreateWebWindow: its box is shown, no other engine
// call gets a null view, and the program keeps its window open (here until
// the harness gives up on it) instead of crashing.
TEST(Program, EngineWithoutWebWindowShowsTheEntryPointAndGoesOn) {
  ProgramFolder folder;
  folder.WriteRaw(Target().engineName, ReadFileBytes(Target().engineLacking));
  const ProgramRun run = folder.Run(Steps({}), Json::Value(), 8);
  EXPECT_TRUE(run.timedOut) << "ended with " << run.exitCode << ": " << run.err;
  ASSERT_EQ(run.boxes.size(), 1u) << run.err;
  EXPECT_EQ(run.boxes[0].caption, "wkeCreateWebWindow");
  EXPECT_EQ(run.boxes[0].text, "wke api not found");
  EXPECT_EQ(run.err.find("webview probe:"), std::string::npos) << "an engine call got no view:\n" << run.err;
}

TEST(Program, DatabaseIsOpenedBeforeTheEngineCheck) {
  ProgramFolder folder;
  folder.RemoveEngine();
  folder.Run(Steps({}));
  EXPECT_EQ(Shell(folder, "select count(*) from configs;\n"), "1\n");
}

// A kept-open run, until its scenario's last step is done (30 s at most).
void WaitUntilScenarioDone(const ProgramFolder& folder, const std::string& name) {
  for (int i = 0; i < 600; ++i) {
    const std::string log = folder.LogPath(name);
    if (std::filesystem::exists(log) && ReadFileBytes(log).find("\"done\"") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// A second start while the kept-open run "first" goes on: refused with the
// one warning box, in the language the first run's file stores.
void ExpectSecondInstanceRefused(const ProgramFolder& folder, const std::string& caption, const std::string& text,
                                 ProgramRun& second) {
  WaitUntilScenarioDone(folder, "first");
  second = folder.Run(Steps({}));
  EXPECT_EQ(second.exitCode, -1);
  ASSERT_EQ(second.boxes.size(), 1u) << second.err;
  EXPECT_EQ(second.boxes[0].caption, caption);
  EXPECT_EQ(second.boxes[0].text, text);
}

TEST(Program, SecondInstanceIsRefusedAndTheFirstGoesOn) {
  ProgramFolder folder;
  Json::Value keepOpen;
  keepOpen["keep_open"] = true;
  const int first = folder.Start(Steps({}), keepOpen, "first");
  ProgramRun second;
  ASSERT_NO_FATAL_FAILURE(
      ExpectSecondInstanceRefused(folder, "警告", "您已经运行了一个程序，请勿重复运行!", second));
  EXPECT_TRUE(second.log.empty());

  int status = 0;
  EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first instance ended";
  kill(first, SIGTERM);
  folder.Wait(first, "first", 30);
}

// The host's own texts follow the interface's language the page stores in
// its settings: the window title at the start and as soon as the page
// changes it, the second instance's message (read by the second instance
// from the running one's file); the stored texts stay as they are.
TEST(Program, HostTextsFollowTheStoredLanguage) {
  ProgramFolder folder;
  ASSERT_EQ(folder.Run(Steps({})).exitCode, 0);
  Shell(folder,
        "CREATE TABLE IF NOT EXISTS settings(name TEXT PRIMARY KEY, value TEXT);\n"
        "INSERT OR REPLACE INTO settings(name,value) VALUES('lang','en');\n");

  Json::Value keepOpen;
  keepOpen["keep_open"] = true;
  const int first = folder.Start(
      Steps({Call("jsTableUpdate", {Text("settings"), Text(R"({"value":"zh"})"), Text("name='lang'")}),
             Call("jsTableUpdate", {Text("settings"), Text(R"({"value":"en"})"), Text("name='lang'")})}),
      keepOpen, "first");
  ProgramRun second;
  ASSERT_NO_FATAL_FAILURE(ExpectSecondInstanceRefused(
      folder, "Warning", "The program is already running. Please do not start it twice!", second));

  kill(first, SIGTERM);
  const ProgramRun run = folder.Wait(first, "first", 30);
  std::vector<std::string> titles;
  for (const Json::Value& event : run.Events("title")) titles.push_back(event["title"].asString());
  EXPECT_EQ(titles, (std::vector<std::string>{"Vorlix Numeric Keypad Trainer", "沃利克斯数字键练习工具",
                                              "Vorlix Numeric Keypad Trainer"}));
  EXPECT_EQ(Shell(folder, "select value from settings where name='lang';\n"), "en\n");
}

TEST(Program, ClosingTheMainWindowEndsWithZero) {
  ProgramFolder folder;
  Json::Value close;
  close["close_main"] = true;
  Json::Value keepOpen;
  keepOpen["keep_open"] = true;
  const ProgramRun run = folder.Run(Steps({Call("jsIsDebug"), close}), keepOpen);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.Result("jsIsDebug"), Result("boolean", false));
}

// The window closed and SIGTERM in the same pass of the main loop, as at a
// log-out: the window is destroyed once, and the program ends as usual.
TEST(Program, CloseAndSignalInOnePassEndItOnce) {
  if (Target().wine) GTEST_SKIP() << "the Linux program's signals";
  ProgramFolder folder;
  // A GLib critical (a destroyed window handled again) ends the program.
  folder.SetEnvironment("G_DEBUG", "fatal-criticals");
  Json::Value close;
  close["close_main"] = true;
  close["signal"] = SIGTERM;
  Json::Value keepOpen;
  keepOpen["keep_open"] = true;
  const ProgramRun run = folder.Run(Steps({Call("jsIsDebug"), close}), keepOpen);
  ASSERT_FALSE(run.timedOut) << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("CRITICAL"), std::string::npos) << run.err;
  EXPECT_EQ(run.Events("destroyed").size(), 1u);
}

}  // namespace
}  // namespace vorlix::test
