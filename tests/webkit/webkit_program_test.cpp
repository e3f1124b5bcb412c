// The Linux program with the WebKit engine, end to end: a page application
// served from the package, its scripts calling every script function, the
// screen, keys, size, developer tools and the program's end.
#include "tests/support/webkit_program.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/text_conversion.h"
#include "engines/webkit/wire.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix::test {
namespace {

const char kTitle[] = "沃利克斯数字键练习工具";

// ---- a small page application ----

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string BigEndian(std::uint32_t value) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xff);
  return bytes;
}

std::string Chunk(const std::string& type, const std::string& data) {
  return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A one-colour RGB PNG, its pixels in one stored (uncompressed) deflate block.
std::string SolidPng(int width, int height, std::uint32_t rgb) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      raw += static_cast<char>((rgb >> 16) & 0xff);
      raw += static_cast<char>((rgb >> 8) & 0xff);
      raw += static_cast<char>(rgb & 0xff);
    }
  }
  std::uint32_t a = 1, b = 0;
  for (const char c : raw) {
    a = (a + static_cast<unsigned char>(c)) % 65521u;
    b = (b + a) % 65521u;
  }
  const auto length = static_cast<std::uint16_t>(raw.size());
  std::string zlib = "\x78\x01\x01";
  zlib += static_cast<char>(length & 0xff);
  zlib += static_cast<char>(length >> 8);
  zlib += static_cast<char>(~length & 0xff);
  zlib += static_cast<char>((~length >> 8) & 0xff);
  zlib += raw + BigEndian((b << 16) | a);
  const std::string header = BigEndian(static_cast<std::uint32_t>(width)) +
                             BigEndian(static_cast<std::uint32_t>(height)) +
                             std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", zlib) +
         Chunk("IEND", "");
}

// Results go into `records` as ASCII JSON, whatever the code page.
const char kRecordJs[] = R"JS(
function asciiJson(value) {
  return JSON.stringify(value).replace(/[^\x20-\x7e]/g, function (c) {
    return '\\u' + ('000' + c.charCodeAt(0).toString(16)).slice(-4);
  });
}
function record(name, value) {
  jsTableInsert('records', JSON.stringify({typedesc: name, errstr: asciiJson(value)}));
}
)JS";

std::map<std::string, std::string> PageFiles(const std::string& body) {
  return {
      {"tools.html",
       "<!DOCTYPE html><html><head><meta charset='utf-8'><title>page</title>"
       "<link rel='stylesheet' href='css/app.css'><script src='js/record.js'></script>"
       "<script src='js/app.js'></script>"
       "<script>record('head', {bound: typeof jsTableInsert, script: window.fromPackage || null});</script>"
       "</head><body>" +
           body + "</body></html>"},
      {"js/record.js", kRecordJs},
      {"js/app.js", "window.fromPackage = 'js/app.js';"},
      {"css/app.css",
       "body { margin: 0; background: #fff; }\n"
       ".zh { display: inline-block; margin: 10px; font: 48px sans-serif; color: #000; }\n"
       "#pic { width: 60px; height: 60px; margin: 10px; background: url(../img/dot.png); }\n"},
      {"img/dot.png", SolidPng(4, 4, 0xff00ff)},
      {"data/info.json", "{\"text\":\"数据\"}"}};
}

const char kPageScript[] = R"JS(
function rect(id) {
  var r = document.getElementById(id).getBoundingClientRect();
  return {x: Math.round(r.left), y: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height)};
}
var keys = document.getElementById('keys');
keys.addEventListener('keydown', function (e) { if (e.key === 'Enter') record('keys', keys.value); });
window.addEventListener('resize', function () { record('resized-' + innerWidth + 'x' + innerHeight, true); });
window.addEventListener('load', function () {
  var pic = getComputedStyle(document.getElementById('pic'));
  keys.focus();
  fetch('data/info.json').then(function (r) { return r.text(); }).then(function (text) {
    record('page', {href: location.href, picWidth: pic.width, picImage: pic.backgroundImage, fetched: text,
                    width: innerWidth, height: innerHeight, zh1: rect('zh1'), zh2: rect('zh2'), pic: rect('pic')});
  }, function (e) { record('page', {fetchError: String(e)}); });
});
)JS";

Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder reader;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(reader, in, &value, &errors)) return Json::Value("<not JSON: " + text + ">");
  return value;
}

std::map<std::string, Json::Value> RecordsByName(const std::vector<Record>& records) {
  std::map<std::string, Json::Value> byName;
  for (const Record& record : records) byName[record.typedesc] = ParseJson(record.errstr);
  return byName;
}

// Dark pixels of a box of the screen, row by row.
std::vector<bool> DarkMask(const Screenshot& shot, int x0, int y0, int width, int height) {
  std::vector<bool> mask;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) {
      const std::uint32_t p = shot.Pixel(x, y);
      mask.push_back(((p >> 16) & 0xff) < 0x60 && ((p >> 8) & 0xff) < 0x60 && (p & 0xff) < 0x60);
    }
  }
  return mask;
}

std::size_t Count(const std::vector<bool>& mask) {
  std::size_t n = 0;
  for (const bool dark : mask) n += dark ? 1 : 0;
  return n;
}

// What the page shows: the package's picture as a solid block, and two
// different Chinese texts drawn as two different ink patterns (missing
// glyphs would draw the same boxes for both, or nothing).
struct Drawn {
  bool picture = false;
  std::size_t ink1 = 0;
  std::size_t ink2 = 0;
  bool textsDiffer = false;
  std::size_t colours = 0;
};

Drawn Inspect(const Screenshot& shot, const WindowGeometry& window, const Json::Value& page) {
  Drawn drawn;
  const Json::Value& pic = page["pic"];
  drawn.picture = pic["width"].asInt() > 4;
  for (int y = pic["y"].asInt() + 2; drawn.picture && y < pic["y"].asInt() + pic["height"].asInt() - 2; ++y) {
    for (int x = pic["x"].asInt() + 2; x < pic["x"].asInt() + pic["width"].asInt() - 2; ++x) {
      if (shot.Pixel(window.x + x, window.y + y) != 0xff00ff) drawn.picture = false;
    }
  }
  const Json::Value& a = page["zh1"];
  const Json::Value& b = page["zh2"];
  const int width = std::min(a["width"].asInt(), b["width"].asInt());
  const int height = std::min(a["height"].asInt(), b["height"].asInt());
  const std::vector<bool> first =
      DarkMask(shot, window.x + a["x"].asInt(), window.y + a["y"].asInt(), width, height);
  const std::vector<bool> second =
      DarkMask(shot, window.x + b["x"].asInt(), window.y + b["y"].asInt(), width, height);
  drawn.ink1 = Count(first);
  drawn.ink2 = Count(second);
  drawn.textsDiffer = first != second;
  std::set<std::uint32_t> colours;
  for (int y = window.y; y < window.y + window.height; y += 3) {
    for (int x = window.x; x < window.x + window.width; x += 3) colours.insert(shot.Pixel(x, y));
  }
  drawn.colours = colours.size();
  return drawn;
}

TEST(WebkitProgram, InstallLaysOutTheProgramFolder) {
  const WebkitProgram program(PageFiles(""));
  namespace fs = std::filesystem;
  const std::map<std::string, std::string> built = {
      {"vorlix", VORLIX_PROGRAM},
      {"webview.so", VORLIX_WEBKIT_ENGINE},
      {"webview-extension/webview-extension.so", VORLIX_WEBKIT_EXTENSION}};
  for (const auto& [name, from] : built) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(program.path(name)));
    // Nothing to strip or re-path: the same bytes as built.
    EXPECT_EQ(ReadFileBytes(program.path(name)), ReadFileBytes(from));
  }
  // The engine is the WebKit one, not the probe, and leaks no other names.
  const std::string exports = RunCommand("nm -D --defined-only '" + program.path("webview.so") + "'");
  for (const char* name : {"wkeCreateWebWindow", "wkeShowDevtools", "jsBindFunction", "jsToStringW"}) {
    EXPECT_NE(exports.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(exports.find("probe"), std::string::npos);
}

TEST(WebkitProgram, ShowsThePageApplicationFromThePackage) {
  WebkitProgram program(PageFiles(
      "<span id='zh1' class='zh'>沃利克斯数字键</span><br><span id='zh2' class='zh'>练习工具显示中</span>"
      "<div id='pic'></div><input id='keys'><script>" +
      std::string(kPageScript) + "</script>"));
  // None of the package's files is on disk: only the package can serve them.
  ASSERT_FALSE(std::filesystem::exists(program.path("source")));
  program.Start();
  const unsigned long window = program.WaitForWindow(kTitle);
  ASSERT_NE(window, 0u) << program.Stderr();
  ASSERT_TRUE(program.WaitForRecord("page")) << program.Stderr();

  std::map<std::string, Json::Value> rows = RecordsByName(program.Records());
  // The page, a script, a style sheet, its url() image and a fetch, all from the package.
  EXPECT_EQ(rows["head"]["bound"].asString(), "function");
  EXPECT_EQ(rows["head"]["script"].asString(), "js/app.js");
  const Json::Value page = rows["page"];
  EXPECT_EQ(page["href"].asString(), "file://" + program.path("source/tools.html"));
  EXPECT_EQ(page["picWidth"].asString(), "60px");
  EXPECT_NE(page["picImage"].asString().find("img/dot.png"), std::string::npos) << page["picImage"];
  EXPECT_EQ(page["fetched"].asString(), "{\"text\":\"数据\"}");
  const std::string err = program.Stderr();
  for (const char* key : {"tools.html", "js/app.js", "css/app.css", "img/dot.png", "data/info.json"}) {
    EXPECT_NE(err.find(std::string("Url Loction  ") + key + "\r\n"), std::string::npos) << key;
  }

  // The web window fills the main window.
  const WindowGeometry geometry = program.Geometry(window);
  EXPECT_EQ(geometry.width, 1200);
  EXPECT_EQ(geometry.height, 700);
  EXPECT_EQ(page["width"].asInt(), geometry.width);
  EXPECT_EQ(page["height"].asInt(), geometry.height);

  // Drawn: the package's picture and the Chinese texts. The screen may lag
  // the page by a frame, so it is looked at until it shows them.
  Drawn drawn;
  for (int attempt = 0; attempt < 50; ++attempt) {
    // Windows of tests running beside this one also open at the corner.
    RunCommand("xdotool windowraise " + std::to_string(window));
    drawn = Inspect(TakeScreenshot(program.path()), geometry, page);
    if (drawn.picture && drawn.textsDiffer && drawn.ink1 > 0) break;
    usleep(200 * 1000);
  }
  EXPECT_TRUE(drawn.picture);
  const std::size_t box =
      static_cast<std::size_t>(page["zh1"]["width"].asInt() * page["zh1"]["height"].asInt());
  EXPECT_GT(drawn.ink1, box / 20);
  EXPECT_GT(drawn.ink2, box / 20);
  EXPECT_LT(drawn.ink1, box / 2);
  EXPECT_TRUE(drawn.textsDiffer);
  EXPECT_GE(drawn.colours, 3u);  // white, ink, magenta and the shades between

  // Keys reach the page: the main row, then the keypad with Num Lock on.
  RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " type --delay 20 4096");
  if (!WebkitProgram::NumLockOn()) RunCommand("xdotool key Num_Lock");
  RunCommand("xdotool windowfocus --sync " + std::to_string(window) +
             " key 87 88 89 90 104");  // KP_1 KP_2 KP_3 KP_0 KP_Enter
  ASSERT_TRUE(program.WaitForRecord("keys"));
  EXPECT_EQ(RecordsByName(program.Records())["keys"].asString(), "40961230");

  // The web window follows the main window's size.
  RunCommand("xdotool windowsize " + std::to_string(window) + " 900 500");
  EXPECT_TRUE(program.WaitForRecord("resized-900x500"));

  ASSERT_TRUE(WebkitProgram::RequestClose(window));
  EXPECT_EQ(program.WaitForExit(), 0);
}

// A start that stops at the database starts nothing of the engine: no web
// or network process under the program and no storage folder, while its
// box shows (the main window shown behind it) and after it. The library
// may have been loaded; nothing of it runs.
struct StoppingFile {
  const char* label;
  std::function<void(const std::string& path)> make;
  friend void PrintTo(const StoppingFile& c, std::ostream* os) { *os << c.label; }
};

class StartStoppedByTheDatabase : public ::testing::TestWithParam<StoppingFile> {};

TEST_P(StartStoppedByTheDatabase, LeavesNoEngineProcessAndNoEngineFolder) {
  WebkitProgram program(PageFiles("<script>record('page', true);</script>"));
  GetParam().make(program.path("userdata.db"));
  program.Start();
  ASSERT_NE(program.WaitForWindow("警告"), 0u) << program.Stderr();
  ASSERT_NE(program.WaitForWindow(kTitle), 0u) << program.Stderr();
  const auto engineSeen = [&] {
    return !program.Children("WebKitWebProcess").empty() || !program.Children("WebKitNetworkProcess").empty() ||
           std::filesystem::exists(program.path("webview-data"));
  };
  // The engine's processes, when started, come within a few hundred
  // milliseconds of the window; looked for over two seconds.
  bool seen = false;
  for (int look = 0; look < 40 && !seen; ++look) {
    seen = engineSeen();
    usleep(50 * 1000);
  }
  EXPECT_FALSE(seen) << program.Stderr();
  EXPECT_NE(program.Stderr().find("[警告] open database error:"), std::string::npos) << program.Stderr();
  ASSERT_TRUE(program.EscapeWindows("警告"));
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(program.path("webview-data")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartStoppedByTheDatabase,
    ::testing::Values(StoppingFile{"AnotherPassphrase",
                                   [](const std::string& path) {
                                     bool ok = false;
                                     SqlcipherShell(path, "another passphrase", "create table t(a);\n", &ok);
                                     ASSERT_TRUE(ok);
                                   }},
                      StoppingFile{"NoDatabase",
                                   [](const std::string& path) {
                                     WriteFileBytes(path, "not a database, and long enough to be read as one");
                                   }}),
    [](const ::testing::TestParamInfo<StoppingFile>& param) { return std::string(param.param.label); });

const char kCallsScript[] = R"JS(
(function () {
  var folder = decodeURIComponent(location.pathname).replace(/\/source\/[^\/]*$/, '');
  var results = [];  // stored at the end: getNumErrCount counts digits in every row
  function call(label, f) {
    var value;
    try { value = f(); } catch (e) { results.push([label, {type: 'exception', value: String(e)}]); return; }
    results.push([label, {type: value === null ? 'null' : typeof value, value: value === undefined ? null : value}]);
  }
  call('jsIsDebug', function () { return jsIsDebug(); });
  call('jsGetJson', function () { return jsGetJson('ignored'); });
  call('jsSetJson', function () { return jsSetJson('{"b":[1,2.5],"a":"汉字"}'); });
  call('jsSetJson()', function () { return jsSetJson(); });
  call('jsTableInsert', function () { return jsTableInsert('records', JSON.stringify({typedesc: 'marker', errstr: '1123'})); });
  call('jsTableInsert zh', function () { return jsTableInsert('records', JSON.stringify({typedesc: 'zh', errstr: '汉字'})); });
  call('jsTableCount', function () { return jsTableCount('records', "typedesc='marker'"); });
  call('jsTableCount zh', function () { return jsTableCount('records', "errstr='汉字'"); });
  call('jsTableQuery', function () { return jsTableQuery('records', 'typedesc,errstr', "typedesc='marker'", 'id'); });
  call('jsTableGetOne', function () { return jsTableGetOne('records', 'errstr', "typedesc='marker'"); });
  call('getNumErrCount', function () { return getNumErrCount(); });
  call('jsTableUpdate', function () { return jsTableUpdate('records', JSON.stringify({errstr: '7'}), "typedesc='marker'"); });
  call('jsTableGetOne updated', function () { return jsTableGetOne('records', 'errstr', "typedesc='marker'"); });
  call('exportCsv', function () { return exportCsv(folder + '/export.csv'); });
  call('jsTableDelete', function () { return jsTableDelete('records', "typedesc='marker'"); });
  call('jsTableCount deleted', function () { return jsTableCount('records', "typedesc='marker'"); });
  call('jsTableBatch', function () {
    var id = jsTableBatch(JSON.stringify([{insert: 'records', row: {typedesc: 'batch'}},
                                          {insert: 'keystats', row: {keyname: '5'}, parent: 'record_id'}]));
    return jsTableCount('keystats', "keyname='5' AND record_id=" + id) === 1 && id > 0;
  });
  call('jsTableBatch()', function () { return jsTableBatch(); });
  call('getConfig', function () { return getConfig(); });
  call('getVersion', function () { return getVersion(); });
  call('getSysInfo', function () { return getSysInfo(); });
  call('jsOpenUrl', function () { return jsOpenUrl(folder + '/no-such-document.txt'); });
  call('jsOpenUrl()', function () { return jsOpenUrl(); });
  call('jsTableCount()', function () { return jsTableCount(); });
  call('jsTableDelete()', function () { return jsTableDelete(); });
  call('jsTableQuery(records)', function () { return jsTableQuery('records'); });
  call('jsTableInsert(records)', function () { return jsTableInsert('records'); });
  call('jsSelectDir', function () { return jsSelectDir(); });
  call('jsSelectFile', function () { return jsSelectFile('txt', folder); });
  call('jsGetSaveFile', function () { return jsGetSaveFile('csv'); });
  call('jsWriteTextFile', function () { return jsWriteTextFile(folder + '/考试.vxexam', '{"title":"期末"}\n'); });
  call('jsReadTextFile', function () { return jsReadTextFile(folder + '/考试.vxexam'); });
  call('jsReadTextFile missing', function () { return jsReadTextFile(folder + '/none.vxexam'); });
  call('jsListFiles', function () { return jsListFiles(folder, 'vxexam'); });
  call('jsDevTools', function () { return jsDevTools(); });
  results.forEach(function (r) { record(r[0], r[1]); });
  record('done', true);
})();
)JS";

// A call whose arguments pass the limit of one call (kMaxCallArgumentUnits)
// fails alone, with its function's failure value: the calls after it, the
// insert above all, are answered and stored.
// GTK starts without its GL (the host draws nothing with it), asked by a
// variable that is gone again before the page can start anything: a
// process started later (the developer tools' web process) has the
// program's environment as it came, a GDK_GL of the user's own included.
struct UsersGdkGl {
  const char* label;
  const char* value;  // nullptr: not set
  friend void PrintTo(const UsersGdkGl& c, std::ostream* os) { *os << c.label; }
};

class GtkWithoutGl : public ::testing::TestWithParam<UsersGdkGl> {};

TEST_P(GtkWithoutGl, ALaterProcessGetsTheEnvironmentAsItCame) {
  WebkitProgram program(PageFiles("<script>addEventListener('load', function () {"
                                  "  jsDevTools(); record('asked', true); });</script>"));
  if (GetParam().value) program.SetEnvironment("GDK_GL", GetParam().value);
  program.Start();
  ASSERT_TRUE(program.WaitForRecord("asked")) << program.Stderr();
  // The tools' process is the later of the two.
  const auto started = [](int pid) {
    const std::string stat = ProcessFile(pid, "stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n) {
    }
    return std::stoull(field);  // the 22nd: its start, in clock ticks since boot
  };
  std::vector<int> pages;
  for (int look = 0; look < 600 && pages.size() < 2 && program.Running(); ++look) {
    pages = program.Children("WebKitWebProcess");
    if (pages.size() < 2) usleep(50 * 1000);
  }
  ASSERT_EQ(pages.size(), 2u) << program.Stderr();
  const int tools = started(pages[0]) > started(pages[1]) ? pages[0] : pages[1];
  std::istringstream in(ProcessFile(tools, "environ"));
  std::string found = "(not set)";
  for (std::string entry; std::getline(in, entry, '\0');) {
    if (entry.rfind("GDK_GL=", 0) == 0) found = entry.substr(7);
  }
  EXPECT_EQ(found, GetParam().value ? GetParam().value : "(not set)");
}

INSTANTIATE_TEST_SUITE_P(Table, GtkWithoutGl,
                         ::testing::Values(UsersGdkGl{"NotSet", nullptr}, UsersGdkGl{"UsersOwn", "legacy"}),
                         [](const ::testing::TestParamInfo<UsersGdkGl>& c) { return std::string(c.param.label); });

TEST(WebkitProgram, AnOversizedCallFailsAloneAndLaterCallsWork) {
  const std::string units = std::to_string(webkit_engine::kMaxCallArgumentUnits + 1);
  WebkitProgram program(PageFiles("<p>huge</p><script>(function () {"
                                  "  var huge = 'x'.repeat(" + units + ");"
                                  "  var results = [];"
                                  "  function call(label, value) {"
                                  "    results.push([label, {type: value === null ? 'null' : typeof value,"
                                  "                          value: value === undefined ? null : value}]);"
                                  "  }"
                                  "  call('count', jsTableCount('records', \"typedesc='\" + huge + \"'\"));"
                                  "  call('insert', jsTableInsert('records', JSON.stringify({typedesc: huge})));"
                                  "  call('version', getVersion(huge));"
                                  "  huge = null;"
                                  "  call('insert after', jsTableInsert('records', JSON.stringify({typedesc: 'after'})));"
                                  "  call('count after', jsTableCount('records', \"typedesc='after'\"));"
                                  "  results.forEach(function (r) { record(r[0], r[1]); });"
                                  "  record('done', true);"
                                  "})();</script>"));
  program.Start();
  ASSERT_TRUE(program.WaitForRecord("done")) << program.Stderr();
  std::map<std::string, Json::Value> rows = RecordsByName(program.Records());
  const std::pair<const char*, Json::Value> expected[] = {
      {"count", -1}, {"insert", false}, {"insert after", true}, {"count after", 1}};
  for (const auto& [label, value] : expected) EXPECT_EQ(rows[label]["value"], value) << label;
  // A function that reads no argument answers as ever.
  EXPECT_EQ(rows["version"]["type"].asString(), "string");
  EXPECT_TRUE(rows.count("after")) << "the insert after it was not stored";
  EXPECT_NE(program.Stderr().find("over the limit of " + std::to_string(webkit_engine::kMaxCallArgumentUnits)),
            std::string::npos)
      << program.Stderr();
}

TEST(WebkitProgram, ScriptsCallEveryFunction) {
  WebkitProgram program(PageFiles("<p>calls</p><script>" + std::string(kCallsScript) + "</script>"));
  program.Start();
  const unsigned long window = program.WaitForWindow(kTitle);
  ASSERT_NE(window, 0u) << program.Stderr();
  // The three dialogs come one after another, each owned by the program and
  // cancelled.
  const std::set<std::string> dialogs = {"选择文件夹", "请选择文件", "保存文件"};
  std::set<std::string> seen;
  ASSERT_TRUE(program.WaitForRecord("done", [&] {
    for (const std::string& title : dialogs) {
      if (program.EscapeWindows(title)) seen.insert(title);
    }
  })) << program.Stderr();
  EXPECT_EQ(seen, dialogs);
  std::map<std::string, Json::Value> rows = RecordsByName(program.Records());

  struct Expected {
    const char* label;
    const char* type;
    Json::Value value;  // null: checked below instead
  };
  const Expected plain[] = {
      {"jsIsDebug", "boolean", false},
      {"jsSetJson", "string", "{\"a\":\"汉字\",\"b\":[1,2.5]}"},
      {"jsSetJson()", "null", Json::Value()},
      {"jsTableInsert", "boolean", true},
      {"jsTableInsert zh", "boolean", true},
      {"jsTableCount", "number", 1},
      {"jsTableCount zh", "number", 1},
      {"jsTableQuery", "string", "[{\"errstr\":\"1123\",\"typedesc\":\"marker\"}]"},
      {"jsTableGetOne", "string", "{\"errstr\":\"1123\"}"},
      {"jsTableUpdate", "boolean", true},
      {"jsTableGetOne updated", "string", "{\"errstr\":\"7\"}"},
      {"exportCsv", "boolean", true},
      {"jsTableDelete", "boolean", true},
      {"jsTableCount deleted", "number", 0},
      {"jsTableBatch", "boolean", true},  // the new run's id, which its key row holds
      {"jsTableBatch()", "number", -1},
      {"jsOpenUrl", "boolean", false},  // no such document: the shell could not open it
      {"jsOpenUrl()", "null", Json::Value()},
      {"jsTableCount()", "number", 0},
      {"jsTableDelete()", "boolean", false},
      {"jsTableQuery(records)", "null", Json::Value()},
      {"jsTableInsert(records)", "boolean", false},
      {"jsSelectDir", "null", Json::Value()},
      {"jsSelectFile", "null", Json::Value()},
      {"jsGetSaveFile", "null", Json::Value()},
      {"jsWriteTextFile", "boolean", true},
      {"jsReadTextFile", "string", "{\"title\":\"期末\"}\n"},
      {"jsReadTextFile missing", "null", Json::Value()},
      {"jsListFiles", "string", "[\"考试.vxexam\"]"},
      {"jsDevTools", "null", Json::Value()},
  };
  for (const Expected& expected : plain) {
    SCOPED_TRACE(expected.label);
    const Json::Value& row = rows[expected.label];
    EXPECT_EQ(row["type"].asString(), expected.type) << row;
    if (!expected.value.isNull()) {
      EXPECT_EQ(row["value"], expected.value);
    }
  }

  // JSON texts arrive as strings, never as objects.
  for (const char* label : {"jsGetJson", "getNumErrCount", "getConfig", "getVersion", "getSysInfo"}) {
    EXPECT_EQ(rows[label]["type"].asString(), "string") << label;
  }
  const Json::Value sample = ParseJson(rows["jsGetJson"]["value"].asString());
  EXPECT_EQ(sample["name"].asString(), "王五");
  EXPECT_EQ(sample["age"].asInt(), 20);
  EXPECT_EQ(sample["array1"][2].asString(), "张三");
  const Json::Value counts = ParseJson(rows["getNumErrCount"]["value"].asString());
  EXPECT_EQ(counts["n1"].asInt(), 2) << counts;
  EXPECT_EQ(counts["n2"].asInt(), 1);
  EXPECT_EQ(counts["n3"].asInt(), 1);
  EXPECT_EQ(counts["n0"].asInt(), 0);
  EXPECT_TRUE(ParseJson(rows["getConfig"]["value"].asString()).isMember("user_name"));
  const Json::Value version = ParseJson(rows["getVersion"]["value"].asString());
  EXPECT_EQ(version["version"].asString(), "3.1.0");
  EXPECT_EQ(version["caption"].asString(), "沃利克斯数字键练习工具@岚石软件");
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(ParseJson(rows["getSysInfo"]["value"].asString())["hostName"].asString(), host);

  const std::string csv = ReadFileBytes(program.path("export.csv"));
  EXPECT_EQ(csv.rfind(NarrowFromUtf8("日前时间,类型"), 0), 0u);
  // The header, the head script's row, the marker and the Chinese row.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);

  // The developer tools come up, docked below the page, which draws
  // nothing there itself.
  const WindowGeometry geometry = program.Geometry(window);
  std::size_t drawnBelow = 0;
  const std::size_t area =
      static_cast<std::size_t>(geometry.width) * static_cast<std::size_t>(geometry.height / 3);
  for (int attempt = 0; attempt < 100 && drawnBelow < area / 50; ++attempt) {
    RunCommand("xdotool windowraise " + std::to_string(window));
    const Screenshot shot = TakeScreenshot(program.path());
    drawnBelow = 0;
    for (int y = geometry.y + geometry.height * 2 / 3; y < geometry.y + geometry.height; ++y) {
      for (int x = geometry.x; x < geometry.x + geometry.width; ++x)
        drawnBelow += shot.Pixel(x, y) != 0xffffff;
    }
    if (drawnBelow < area / 50) usleep(200 * 1000);
  }
  EXPECT_GE(drawnBelow, area / 50);

  ASSERT_TRUE(WebkitProgram::RequestClose(window));
  EXPECT_EQ(program.WaitForExit(), 0);
  const std::string out = program.Stdout();
  const std::string::size_type asked = out.find("jsDevTools\n");
  ASSERT_NE(asked, std::string::npos) << out;
  EXPECT_NE(out.find("OnShowDevTool\n", asked), std::string::npos) << out;
  EXPECT_NE(out.find(NarrowFromUtf8("json转换失败:") + "undefined\n"), std::string::npos);
}

}  // namespace
}  // namespace vorlix::test
