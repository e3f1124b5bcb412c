// The WebKit engine loaded into a small host of the test's own, the way the
// program loads it: script values crossing to bound functions and back, the
// request hook for package and disk files, and the child window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_api/load_webview.h"
#include "engine_api/webview_api.h"
#include "platform/utf.h"
#include "tests/support/program_process.h"
#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit stops every thread, and WebKit's script engine
// threads bring that down (a crash in LeakSanitizer's tracer); WebKit also
// keeps its memory to the end. Address errors are still caught.
extern "C" int __lsan_is_turned_off() { return 1; }
#endif

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;

struct Arguments {
  int count = 0;
  std::vector<std::u16string> wide;  // indexes 0..count, one beyond the count
  std::vector<std::string> narrow;
};

// What the host side saw; the callbacks are plain functions.
struct Seen {
  std::vector<Arguments> echoes;
  std::vector<std::string> requests;
  std::map<std::string, std::string> answers;  // by the end of the URL
  std::string report;
  int destroyed = 0;
  wkeWebView destroyedView = nullptr;
};
Seen seen;

std::u16string Copy(const wkeWChar* text) { return text ? std::u16string(text) : u"<null>"; }

jsValue WKE_CALL Echo(jsExecState es) {
  WebViewApi& wke = Wke();
  Arguments args;
  args.count = wke.jsArgCount(es);
  for (int i = 0; i <= args.count; ++i) {
    args.wide.push_back(Copy(wke.jsToStringW(es, wke.jsArg(es, i))));
    const char* narrow = wke.jsToString(es, wke.jsArg(es, i));
    args.narrow.push_back(narrow ? narrow : "<null>");
  }
  seen.echoes.push_back(args);
  return wke.jsStringW(es, args.wide[0].c_str());
}

jsValue WKE_CALL Make(jsExecState es) {
  WebViewApi& wke = Wke();
  const std::string kind = wke.jsToString(es, wke.jsArg(es, 0));
  if (kind == "int") return wke.jsInt(-7);
  if (kind == "min") return wke.jsInt(INT_MIN);
  if (kind == "true") return wke.jsBoolean(true);
  if (kind == "false") return wke.jsBoolean(false);
  if (kind == "null") return wke.jsNull();
  return wke.jsStringW(es, u"汉字\U0001F600");
}

jsValue WKE_CALL Report(jsExecState es) {
  WebViewApi& wke = Wke();
  seen.report = platform::Utf16ToUtf8(Copy(wke.jsToStringW(es, wke.jsArg(es, 0))));
  gtk_main_quit();
  return wke.jsNull();
}

bool WKE_CALL OnUrl(wkeWebView, void*, const char* url, wkeNetJob job) {
  const std::string address = url;
  seen.requests.push_back(address);
  for (const auto& [end, body] : seen.answers) {
    if (address.size() >= end.size() && address.compare(address.size() - end.size(), end.size(), end) == 0) {
      Wke().wkeNetSetMIMEType(job, end.find(".html") != std::string::npos ? "text/html" : "text/javascript");
      Wke().wkeNetSetData(job, const_cast<char*>(body.data()), static_cast<int>(body.size()));
      return true;
    }
  }
  return false;
}

void WKE_CALL OnDestroyed(wkeWebView view, void*) {
  ++seen.destroyed;
  seen.destroyedView = view;
}

const char kPage[] = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8">
<script src="js/pkg.js"></script><script src="js/disk.js"></script><script src="js/both.js"></script>
<script>var checks = {head: typeof echo};</script></head><body><script>
checks.href = location.href;
checks.scripts = [window.fromPackage, window.fromDisk, window.both];
checks.lone = echo('\ud800x') === '\ud800x';
checks.text = echo('汉字\ud83d\ude00') === '汉字\ud83d\ude00';
echo();
echo(5, true, null, undefined, {a: 1}, [1, 2], 'x');
checks.results = [typeof make('int'), make('int'), make('min'), make('true'), make('false'), make('null'), make('str')];
fetch('data/missing.json').then(function () { checks.missing = 'loaded'; }, function () { checks.missing = 'failed'; })
  .then(function () { report(JSON.stringify(checks)); });
</script></body></html>)HTML";

// When the host loads the engine against its GTK start: before GTK is
// started, after it with a window made, or with the window shown first;
// loading the library starts nothing of its own, and one web process shows
// the host's page.
enum class Order { LoadedBeforeGtk, WindowShownAfterLoad, WindowShownBeforeLoad };

// This process's running web processes.
int WebProcesses() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = ReadIfThere((entry.path() / "stat").string());
    const std::string::size_type close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(WebKitWebProces)") == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    int parent = 0;
    if (rest >> state >> parent && parent == getpid() && state != "Z") ++count;
  }
  return count;
}

class WebkitEngine : public ::testing::TestWithParam<Order> {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.path() / "webview-extension");
    fs::create_directories(folder_.path() / "source/js");
    fs::copy_file(VORLIX_WEBKIT_ENGINE, folder_.file("webview.so"));
    fs::copy_file(VORLIX_WEBKIT_EXTENSION, folder_.file("webview-extension/webview-extension.so"));
    WriteFileBytes(folder_.file("source/js/disk.js"), "window.fromDisk = 'disk';");
    WriteFileBytes(folder_.file("source/js/both.js"), "window.both = 'disk';");
    seen = Seen{};
    seen.answers = {{"/source/page.html", kPage},
                    {"/source/js/pkg.js", "window.fromPackage = 'package';"},
                    {"/source/js/both.js", "window.both = 'package';"}};
    if (GetParam() != Order::LoadedBeforeGtk) {
      ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
      window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_default_size(GTK_WINDOW(window_), 640, 480);
      if (GetParam() == Order::WindowShownBeforeLoad) gtk_widget_show(window_);
    }
    ASSERT_TRUE(LoadWebViewApi(platform::Utf8ToUtf16(folder_.file("webview.so"))));
  }

  GtkWidget* window_ = nullptr;

  TempDir folder_;
  ScopedCurrentDir inFolder_{folder_.path()};
};

gboolean GiveUp(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

TEST_P(WebkitEngine, ServesThePageAndCarriesScriptValuesBothWays) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  WebViewApi& wke = Wke();
  wke.jsBindFunction("echo", Echo, 0);
  wke.jsBindFunction("make", Make, 1);
  wke.jsBindFunction("report", Report, 1);
  GtkWidget* window = window_ ? window_ : gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  gtk_widget_show(window);
  wkeWebView view = wke.wkeCreateWebWindow(WKE_WINDOW_TYPE_CONTROL, window, 0, 0, 640, 480);
  ASSERT_NE(view, nullptr);
  wke.wkeLoadHTML(view, "<html><body><script>location.href='source/page.html';</script></body></html>");
  wke.wkeOnLoadUrlBegin(view, OnUrl, nullptr);
  wke.wkeOnWindowDestroy(view, OnDestroyed, nullptr);
  wke.wkeShowWindow(view, true);
  const guint safety = g_timeout_add_seconds(60, GiveUp, nullptr);  // a hung engine, not a speed limit
  gtk_main();
  g_source_remove(safety);
  ASSERT_FALSE(seen.report.empty()) << "the page never reported";

  // The page: served under its file:// address, scripts from the package
  // and the disk, the package winning where both have one.
  const std::string base = "file://" + fs::current_path().string();
  EXPECT_NE(seen.report.find("\"href\":\"" + base + "/source/page.html\""), std::string::npos) << seen.report;
  EXPECT_NE(seen.report.find("\"head\":\"function\""), std::string::npos) << seen.report;
  EXPECT_NE(seen.report.find("\"scripts\":[\"package\",\"disk\",\"package\"]"), std::string::npos)
      << seen.report;
  EXPECT_NE(seen.report.find("\"missing\":\"failed\""), std::string::npos) << seen.report;
  // Each request announced once, the main document included.
  const std::vector<std::string> expected = {base + "/source/page.html", base + "/source/js/pkg.js",
                                             base + "/source/js/disk.js", base + "/source/js/both.js",
                                             base + "/source/data/missing.json"};
  EXPECT_EQ(seen.requests, expected);
  // One web process, whichever way it was started.
  EXPECT_EQ(WebProcesses(), 1);

  // Values into the host: texts unit for unit, "undefined" where nothing was passed.
  EXPECT_NE(seen.report.find("\"lone\":true"), std::string::npos) << seen.report;
  EXPECT_NE(seen.report.find("\"text\":true"), std::string::npos) << seen.report;
  ASSERT_EQ(seen.echoes.size(), 4u);
  EXPECT_EQ(seen.echoes[0].wide[0], (std::u16string{0xD800, u'x'}));
  EXPECT_EQ(seen.echoes[0].narrow[0], "\xEF\xBF\xBDx");  // UTF-8 has no lone surrogate
  EXPECT_EQ(seen.echoes[1].wide[0], u"汉字\U0001F600");
  EXPECT_EQ(seen.echoes[1].narrow[0], "汉字\U0001F600");
  EXPECT_EQ(seen.echoes[2].count, 0);
  EXPECT_EQ(seen.echoes[2].wide[0], u"undefined");
  EXPECT_EQ(seen.echoes[2].narrow[0], "undefined");
  const std::vector<std::u16string> texts = {u"5",   u"true", u"null",     u"undefined", u"[object Object]",
                                             u"1,2", u"x",    u"undefined"};
  EXPECT_EQ(seen.echoes[3].count, 7);
  EXPECT_EQ(seen.echoes[3].wide, texts);
  // Values out of the host: the script gets them as they were made.
  EXPECT_NE(seen.report.find("\"results\":[\"number\",-7,-2147483648,true,false,null,\"汉字😀\"]"),
            std::string::npos)
      << seen.report;

  // The child fills its parent; its end is reported once, with its view.
  auto* child = static_cast<GtkWidget*>(wke.wkeGetWindowHandle(view));
  ASSERT_TRUE(GTK_IS_WIDGET(child));
  EXPECT_EQ(gtk_widget_get_parent(child), window);
  GtkAllocation allocation;
  gtk_widget_get_allocation(child, &allocation);
  EXPECT_EQ(allocation.width, gtk_widget_get_allocated_width(window));
  EXPECT_EQ(allocation.height, gtk_widget_get_allocated_height(window));
  EXPECT_EQ(seen.destroyed, 0);
  gtk_widget_destroy(window);
  EXPECT_EQ(seen.destroyed, 1);
  EXPECT_EQ(seen.destroyedView, view);
}

INSTANTIATE_TEST_SUITE_P(Orders, WebkitEngine,
                         testing::Values(Order::LoadedBeforeGtk, Order::WindowShownAfterLoad,
                                         Order::WindowShownBeforeLoad),
                         [](const testing::TestParamInfo<Order>& order) {
                           switch (order.param) {
                             case Order::LoadedBeforeGtk:
                               return "LoadedBeforeGtk";
                             case Order::WindowShownAfterLoad:
                               return "WindowShownAfterLoad";
                             case Order::WindowShownBeforeLoad:
                               break;
                           }
                           return "WindowShownBeforeLoad";
                         });

}  // namespace
}  // namespace vorlix::test
