// The debug flag, the developer tools, the three dialogs' requests and
// answers, and shell opening.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>

#include "bridge/script_handlers.h"
#include "tests/bridge/script_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

using test::Bool;
using test::Null;
using test::OutputCapture;
using test::SomeView;
using test::Str;

using Filters = std::vector<std::pair<std::u16string, std::u16string>>;

const Filters kAllFiles = {{u"所有文件(*.*)", u"*.*"}};

class HostServicesTest : public test::ScriptFunctionTest {
 protected:
  wkeWindowHandle FakeWindow() {
    static int window;
    engine_.windowHandle = &window;
    return &window;
  }
};

TEST_F(HostServicesTest, IsDebugIsFalseWhateverTheState) {
  EXPECT_EQ(Call("jsIsDebug"), Bool(false));
  EXPECT_EQ(Call("jsIsDebug", {u"true"}), Bool(false));
  MainWebView = SomeView();
  EXPECT_EQ(Call("jsIsDebug"), Bool(false));
}

TEST_F(HostServicesTest, DevToolsPrintsAndOpensTheInstallationsPage) {
  MainWebView = SomeView();
  OutputCapture capture;
  EXPECT_EQ(Call("jsDevTools", {u"ignored"}), Null());
  EXPECT_EQ(Call("jsDevTools"), Null());
  EXPECT_EQ(capture.out(), "jsDevTools\njsDevTools\n");
  ASSERT_EQ(engine_.devTools.size(), 2u);
  for (const auto& request : engine_.devTools) {
    EXPECT_EQ(request.view, SomeView());
    EXPECT_EQ(request.path, std::u16string(DevToolsPagePath));
    EXPECT_EQ(request.callback, &OnShowDevTool);
    EXPECT_EQ(request.param, nullptr);
  }
}

// The page's path is the build's setting, compiled in whole: backslashes,
// quotes and characters beyond ASCII included.
TEST_F(HostServicesTest, DevToolsPageIsTheInstallationSetting) {
  const char* buildDir = std::getenv("VORLIX_BUILD_DIR");
  if (!buildDir) GTEST_SKIP() << "run through ctest to compare with the build's setting";
  std::ifstream cache(std::string(buildDir) + "/CMakeCache.txt");
  ASSERT_TRUE(cache) << buildDir;
  const std::string key = "VORLIX_DEVTOOLS_PAGE_PATH:STRING=";
  std::string line;
  std::string value = "<not set>";
  while (std::getline(cache, line)) {
    if (line.rfind(key, 0) == 0) value = line.substr(key.size());
  }
  EXPECT_EQ(std::u16string(DevToolsPagePath), platform::Utf8ToUtf16(value));
}

TEST_F(HostServicesTest, ShownDevToolsArePrintedOnce) {
  Call("jsDevTools");
  ASSERT_EQ(engine_.devTools.size(), 1u);
  OutputCapture capture;
  engine_.devTools[0].callback(SomeView(), nullptr);
  EXPECT_EQ(capture.out(), "OnShowDevTool\n");
}

struct DialogCase {
  const char* label;
  friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.label; }
  const char* name;
  std::vector<std::u16string> args;
  Filters filters;
  std::u16string defaultExtension;
};

class FileDialogRequests : public HostServicesTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(FileDialogRequests, FiltersTitleAndExtensionByKey) {
  const DialogCase& c = GetParam();
  const bool save = std::string(c.name) == "jsGetSaveFile";
  EXPECT_EQ(Call(c.name, c.args), Null());
  ASSERT_EQ(ui_.fileRequests.size(), 1u);
  const platform::FileDialogRequest& request = ui_.fileRequests[0];
  EXPECT_EQ(request.save, save);
  EXPECT_EQ(request.title, save ? u"保存文件" : u"请选择文件");
  EXPECT_EQ(request.filters, c.filters);
  EXPECT_EQ(request.defaultExtension, c.defaultExtension);
  EXPECT_EQ(request.initialFolder, u"");
  EXPECT_EQ(request.owner, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileDialogRequests,
    testing::Values(
        DialogCase{"OpenWithoutKey", "jsSelectFile", {}, kAllFiles, u""},
        DialogCase{"OpenTxt", "jsSelectFile", {u"txt"}, {{u"文本文件(*.txt)", u"*.txt"}}, u""},
        DialogCase{"OpenDoc",
                   "jsSelectFile",
                   {u"doc"},
                   {{u"word文件(*.doc)", u"*.doc"}, {u"word文件(*.docx)", u"*.docx"}},
                   u""},
        DialogCase{"OpenXls",
                   "jsSelectFile",
                   {u"xls"},
                   {{u"excel文件(*.xls)", u"*.xls"}, {u"excel文件(*.xlsx)", u"*.xlsx"}},
                   u""},
        DialogCase{"OpenCsv", "jsSelectFile", {u"csv"}, {{u"CSV文件(*.csv)", u"*.csv"}}, u""},
        DialogCase{"OpenExam", "jsSelectFile", {u"vxexam"}, {{u"考试文件(*.vxexam)", u"*.vxexam"}}, u""},
        DialogCase{"OpenKeysAreCaseSensitive", "jsSelectFile", {u"TXT"}, kAllFiles, u""},
        DialogCase{"OpenHasNoDocx", "jsSelectFile", {u"docx"}, kAllFiles, u""},
        DialogCase{"OpenHasNoXlsx", "jsSelectFile", {u"xlsx"}, kAllFiles, u""},
        DialogCase{"OpenEmptyKey", "jsSelectFile", {u""}, kAllFiles, u""},
        DialogCase{"OpenKeyWithTrailingText", "jsSelectFile", {u"txt "}, kAllFiles, u""},
        DialogCase{"SaveWithoutKey", "jsGetSaveFile", {}, kAllFiles, u"txt"},
        DialogCase{"SaveTxt", "jsGetSaveFile", {u"txt"}, {{u"文本文件(*.txt)", u"*.txt"}}, u"txt"},
        DialogCase{"SaveDocx", "jsGetSaveFile", {u"docx"}, {{u"word文件(*.docx)", u"*.docx"}}, u"docx"},
        DialogCase{"SaveXlsx", "jsGetSaveFile", {u"xlsx"}, {{u"excel文件(*.xlsx)", u"*.xlsx"}}, u"xlsx"},
        DialogCase{"SaveCsv", "jsGetSaveFile", {u"csv"}, {{u"CSV文件(*.csv)", u"*.csv"}}, u"csv"},
        DialogCase{"SaveExam", "jsGetSaveFile", {u"vxexam"}, {{u"考试文件(*.vxexam)", u"*.vxexam"}}, u"vxexam"},
        DialogCase{"SaveExamKeyIsWhole", "jsGetSaveFile", {u"exam"}, kAllFiles, u"txt"},
        DialogCase{"SaveHasNoDoc", "jsGetSaveFile", {u"doc"}, kAllFiles, u"txt"},
        DialogCase{"SaveHasNoXls", "jsGetSaveFile", {u"xls"}, kAllFiles, u"txt"},
        DialogCase{"SaveKeysAreCaseSensitive", "jsGetSaveFile", {u"Csv"}, kAllFiles, u"txt"}),
    [](const testing::TestParamInfo<DialogCase>& param) { return param.param.label; });

// A third argument: the name the save dialog offers, so that Enter alone
// saves. Not offered when it would not fit the dialog's buffer or names a
// folder too; the open dialog offers none.
TEST_F(HostServicesTest, SaveDialogOffersTheNameGiven) {
  const std::u16string name = u"练习记录-20261225-0405.csv";
  const std::u16string longest(259, u'n');
  Call("jsGetSaveFile", {u"csv", u"", name});
  Call("jsGetSaveFile", {u"csv", u""});
  Call("jsGetSaveFile", {u"csv", u"", u"sub/name.csv"});
  Call("jsGetSaveFile", {u"csv", u"", u"C:\\name.csv"});
  Call("jsGetSaveFile", {u"csv", u"", longest});
  Call("jsGetSaveFile", {u"csv", u"", longest + u"n"});
  Call("jsSelectFile", {u"csv", u"", name});
  ASSERT_EQ(ui_.fileRequests.size(), 7u);
  const std::u16string want[] = {name, u"", u"", u"", longest, u"", u""};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(ui_.fileRequests[i].suggestedName, want[i]) << i;
}

class InitialFolder : public HostServicesTest, public testing::WithParamInterface<const char*> {};

TEST_P(InitialFolder, OnlyWhenPassedAndAsUtf16) {
  const std::string name = GetParam();
  // A character outside code page 936 shows the folder was not narrowed.
  const std::u16string folder = u"/tmp/练习\U0001F600";
  const std::u16string longest(259, u'a');
  Call(name, {u"csv", folder});
  Call(name, {u"csv", u""});
  Call(name, {u"csv"});
  Call(name, {u"csv", longest});
  Call(name, {u"csv", longest + u"a"});
  ASSERT_EQ(ui_.fileRequests.size(), 5u);
  EXPECT_EQ(ui_.fileRequests[0].initialFolder, folder);
  EXPECT_EQ(ui_.fileRequests[1].initialFolder, u"");
  EXPECT_EQ(ui_.fileRequests[2].initialFolder, u"");
  EXPECT_EQ(ui_.fileRequests[3].initialFolder, longest) << "fits the 260-unit buffer with its terminator";
  EXPECT_EQ(ui_.fileRequests[4].initialFolder, u"") << "does not fit: the system chooses";
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, InitialFolder, testing::Values("jsSelectFile", "jsGetSaveFile"));

class DialogOwnerAndAnswer : public HostServicesTest, public testing::WithParamInterface<const char*> {
 protected:
  void* LastOwner() const {
    if (!ui_.folderRequests.empty()) return ui_.folderRequests.back().owner;
    if (!ui_.fileRequests.empty()) return ui_.fileRequests.back().owner;
    ADD_FAILURE() << "no dialog was asked for";
    return nullptr;
  }
};

TEST_P(DialogOwnerAndAnswer, NoOwnerBeforeTheWebViewExists) {
  EXPECT_EQ(Call(GetParam()), Null());
  EXPECT_EQ(LastOwner(), nullptr);
  EXPECT_TRUE(engine_.windowHandleQueries.empty());
}

TEST_P(DialogOwnerAndAnswer, OwnedByTheWebViewsWindowAskedAtEachCall) {
  MainWebView = SomeView();
  void* window = FakeWindow();
  Call(GetParam());
  Call(GetParam());
  EXPECT_EQ(LastOwner(), window);
  EXPECT_EQ(engine_.windowHandleQueries, (std::vector<wkeWebView>{SomeView(), SomeView()}));
}

TEST_P(DialogOwnerAndAnswer, ChosenPathComesBackAsItWasFilled) {
  ui_.accept = true;
  ui_.answer = u"/home/练习/成绩\U0001F600.csv";
  EXPECT_EQ(Call(GetParam()), Str(ui_.answer));
}

TEST_P(DialogOwnerAndAnswer, CancelledIsNull) {
  ui_.accept = false;
  OutputCapture capture;
  EXPECT_EQ(Call(GetParam()), Null());
  EXPECT_EQ(capture.out(), "");
}

INSTANTIATE_TEST_SUITE_P(AllThree, DialogOwnerAndAnswer,
                         testing::Values("jsSelectDir", "jsSelectFile", "jsGetSaveFile"));

TEST_F(HostServicesTest, SelectDirAsksForAFolderWithItsTitle) {
  Call("jsSelectDir");
  ASSERT_EQ(ui_.folderRequests.size(), 1u);
  EXPECT_EQ(ui_.folderRequests[0].title, u"选择文件夹");
  EXPECT_TRUE(ui_.fileRequests.empty());
}

// With English chosen in the page's settings the dialogs speak English, and
// follow the language as soon as the page changes it; the patterns, keys
// and extensions stay as they are.
TEST_F(HostServicesTest, DialogsSpeakTheLanguageStoredNow) {
  userDb.execCommand("INSERT OR REPLACE INTO settings VALUES('lang','en')");
  Call("jsSelectDir");
  Call("jsSelectFile", {u"doc"});
  Call("jsGetSaveFile", {u"csv"});
  Call("jsGetSaveFile", {u"nothing"});
  Call("jsSelectFile", {u"vxexam"});
  userDb.execCommand("UPDATE settings SET value='zh' WHERE name='lang'");
  Call("jsSelectFile", {u"txt"});
  ASSERT_EQ(ui_.folderRequests.size(), 1u);
  EXPECT_EQ(ui_.folderRequests[0].title, u"Choose a folder");
  ASSERT_EQ(ui_.fileRequests.size(), 5u);
  EXPECT_EQ(ui_.fileRequests[0].title, u"Choose a file");
  EXPECT_EQ(ui_.fileRequests[0].filters,
            (Filters{{u"Word documents (*.doc)", u"*.doc"}, {u"Word documents (*.docx)", u"*.docx"}}));
  EXPECT_EQ(ui_.fileRequests[1].title, u"Save file");
  EXPECT_EQ(ui_.fileRequests[1].filters, (Filters{{u"CSV files (*.csv)", u"*.csv"}}));
  EXPECT_EQ(ui_.fileRequests[1].defaultExtension, u"csv");
  EXPECT_EQ(ui_.fileRequests[2].filters, (Filters{{u"All files (*.*)", u"*.*"}}));
  EXPECT_EQ(ui_.fileRequests[2].defaultExtension, u"txt");
  EXPECT_EQ(ui_.fileRequests[3].filters, (Filters{{u"Exam files (*.vxexam)", u"*.vxexam"}}));
  EXPECT_EQ(ui_.fileRequests[4].title, u"请选择文件");
  EXPECT_EQ(ui_.fileRequests[4].filters, (Filters{{u"文本文件(*.txt)", u"*.txt"}}));
}

TEST_F(HostServicesTest, OpenUrlHandsTheTextToTheShellAndIsTrue) {
  const std::u16string document = u"/tmp/练习\U0001F600.docx";
  EXPECT_EQ(Call("jsOpenUrl", {u"https://example.org/a?b=1&c=%20"}), Bool(true));
  EXPECT_EQ(Call("jsOpenUrl", {document, u"ignored"}), Bool(true));
  EXPECT_EQ(Call("jsOpenUrl", {u""}), Bool(true));
  EXPECT_EQ(ui_.opened, (std::vector<std::u16string>{u"https://example.org/a?b=1&c=%20", document, u""}));
}

TEST_F(HostServicesTest, OpenUrlIsFalseWhenTheShellCouldNotOpenIt) {
  ui_.shellRefuses = true;
  EXPECT_EQ(Call("jsOpenUrl", {u"/nowhere/help.html"}), Bool(false));
  EXPECT_EQ(ui_.opened, (std::vector<std::u16string>{u"/nowhere/help.html"}));
}

TEST_F(HostServicesTest, OpenUrlWithoutArgumentOpensNothing) {
  EXPECT_EQ(Call("jsOpenUrl"), Null());
  EXPECT_TRUE(ui_.opened.empty());
}

}  // namespace
}  // namespace vorlix
