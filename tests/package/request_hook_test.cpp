// The request hook against a package index in memory; the engine's job
// calls are captured at the engine boundary.
#include "package/request_hook.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/shell_state.h"
#include "package/package.h"
#include "tests/package/package_entry.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

struct Response {
  std::string mime;
  const void* data = nullptr;
  int length = -1;
};
Response response;

void WKE_CALL SetMime(wkeNetJob, const char* type) { response.mime = type; }
void WKE_CALL SetData(wkeNetJob, void* data, int length) {
  response.data = data;
  response.length = length;
}

using test::MakeEntry;

class RequestHookTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Wke().wkeNetSetMIMEType = SetMime;
    Wke().wkeNetSetData = SetData;
    PackageIndex& index = ProcessPackageIndex();
    index.Store("tools.html", MakeEntry("text/html", "<html>tools</html>"));
    index.Store("js/app.js", MakeEntry("application/x-javascript", "app();"));
    index.Store("my%20file.txt", MakeEntry("text/plain", "escaped"));
    index.Store("img/empty.png", MakeEntry("image/png", ""));
  }
  void SetUp() override {
    response = Response{};
    UsePackage = true;
  }
  void TearDown() override { UsePackage = true; }
};

struct HookCase {
  const char* label;
  const char* url;
  const char* key;  // the looked-up key; null when the hook stops before the lookup
  const char* served;  // the entry served, or null
};

class RequestHookCases : public RequestHookTest, public testing::WithParamInterface<HookCase> {};

TEST_P(RequestHookCases, AnswersFromThePackageOrLetsThrough) {
  const HookCase& c = GetParam();
  test::OutputCapture capture;
  const bool handled = OnLoadUrlBegin(nullptr, nullptr, c.url, reinterpret_cast<wkeNetJob>(&response));
  std::string lines = std::string("OnLoadUrlBegin  ") + c.url + "\r\n";
  if (c.key) lines += std::string("Url Loction  ") + c.key + "\r\n";
  EXPECT_EQ(capture.err(), lines);
  EXPECT_EQ(handled, c.served != nullptr);
  if (c.served) {
    const PackageEntry* entry = ProcessPackageIndex().Find(c.served);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(response.mime, entry->mimeType);
    // Served from the entry itself, not from a copy.
    EXPECT_EQ(response.data, entry->bytes.get());
    EXPECT_EQ(response.length, static_cast<int>(entry->length));
  } else {
    EXPECT_EQ(response.length, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestHookCases,
    testing::Values(
        HookCase{"StartPageRedirect", "file:///C:/Apps/Trainer/source/tools.html", "tools.html", "tools.html"},
        HookCase{"LinuxFolder", "file:///tmp/x/source/tools.html", "tools.html", "tools.html"},
        HookCase{"CaseAndBackslashes", "file:///C:\\Apps\\SOURCE\\Js\\APP.JS", "js/app.js", "js/app.js"},
        HookCase{"QueryIgnored", "file:///C:/a/source/js/app.js?v=3", "js/app.js", "js/app.js"},
        HookCase{"QueryWithSourceInIt", "file:///C:/a/source/tools.html?next=source/x", "tools.html",
                 "tools.html"},
        HookCase{"EmptyEntry", "file:///C:/a/source/img/empty.png", "img/empty.png", "img/empty.png"},
        HookCase{"FragmentKept", "file:///C:/a/source/tools.html#top", "tools.html#top", nullptr},
        HookCase{"EscapesNotDecoded", "file:///C:/a/source/my%20file.txt", "my%20file.txt", "my%20file.txt"},
        HookCase{"MissingEntry", "file:///C:/a/source/nothing.css", "nothing.css", nullptr},
        HookCase{"FirstSourceCounts", "file:///C:/opensource/app/source/js/app.js", "app/source/js/app.js",
                 nullptr},
        HookCase{"EndsAfterSource", "file:///C:/a/source/", "", nullptr},
        HookCase{"NoSourceFolder", "file:///C:/a/tools.html", nullptr, nullptr},
        HookCase{"Http", "http://example.invalid/source/tools.html", nullptr, nullptr},
        HookCase{"Https", "https://example.invalid/source/tools.html", nullptr, nullptr},
        HookCase{"SchemeIsExact", "FILE:///C:/a/source/tools.html", nullptr, nullptr},
        HookCase{"FileSchemeAnywhere", "x-file://h/source/tools.html", "tools.html", "tools.html"}),
    [](const testing::TestParamInfo<HookCase>& param) { return param.param.label; });

TEST_F(RequestHookTest, PackageSwitchedOffLetsEverythingThrough) {
  UsePackage = false;
  test::OutputCapture capture;
  EXPECT_FALSE(OnLoadUrlBegin(nullptr, nullptr, "file:///C:/a/source/tools.html", nullptr));
  EXPECT_EQ(capture.err(), "OnLoadUrlBegin  file:///C:/a/source/tools.html\r\n");
  EXPECT_EQ(response.length, -1);
}

TEST_F(RequestHookTest, NullAddressIsLetThrough) {
  test::OutputCapture capture;
  EXPECT_FALSE(OnLoadUrlBegin(nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
}  // namespace vorlix
