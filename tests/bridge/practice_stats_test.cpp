// Per-digit error counts and the CSV export of the history: the exact
// statement and file bytes, NULL columns, and the ways an export can fail
// without harming an earlier one (what the disk does to it: tests/faults/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "bridge/text_conversion.h"
#include "db/user_database.h"
#include "platform/platform.h"
#include "platform/utf.h"
#include "tests/bridge/export_fixture.h"
#include "tests/bridge/script_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

using test::Narrow;
using test::Bool;
using test::OutputCapture;
using test::ReadFileBytes;
using test::Str;
using test::WriteFileBytes;

const char kCountLine[] =
    "TableGetOne: SELECT sum(length(errstr)-length(replace(errstr,'0',''))) as n0,\t\t\t"
    "sum(length(errstr) - length(replace(errstr, '1', ''))) as n1,\t\t\t"
    "sum(length(errstr) - length(replace(errstr, '2', ''))) as n2,\t\t\t"
    "sum(length(errstr) - length(replace(errstr, '3', ''))) as n3,\t\t\t"
    "sum(length(errstr) - length(replace(errstr, '4', ''))) as n4,\t\t\t"
    "sum(length(errstr) - length(replace(errstr, '5', ''))) as n5,\t\t\t"
    "sum(length(errstr) - length(replace(errstr, '6', ''))) as n6,\t\t\t"
    "sum(length(errstr) - length(replace(errstr, '7', ''))) as n7,\t\t\t"
    "sum(length(errstr) - length(replace(errstr, '8', ''))) as n8,\t\t\t"
    "sum(length(errstr) - length(replace(errstr, '9', ''))) as n9 FROM records\n";

// "日前时间,类型,字数,耗时(s),综合速度,速度(pm),正确率(%),错误" in code page 936.
const char kHeader[] =
    "\xC8\xD5\xC7\xB0\xCA\xB1\xBC\xE4,\xC0\xE0\xD0\xCD,\xD7\xD6\xCA\xFD,\xBA\xC4\xCA\xB1(s),"
    "\xD7\xDB\xBA\xCF\xCB\xD9\xB6\xC8,\xCB\xD9\xB6\xC8(pm),\xD5\xFD\xC8\xB7\xC2\xCA(%),\xB4\xED\xCE\xF3\r\n";

using PracticeStatsTest = test::ScriptFunctionTest;

TEST_F(PracticeStatsTest, DigitCountsFromOneAggregateSelect) {
  userDb.execCommand("insert into records(errstr) values('1231')");
  OutputCapture capture;
  const std::u16string text =
      u"{\"n0\":0,\"n1\":2,\"n2\":1,\"n3\":1,\"n4\":0,\"n5\":0,\"n6\":0,\"n7\":0,\"n8\":0,\"n9\":0}";
  EXPECT_EQ(Call("getNumErrCount", {u"ignored"}), Str(text));
  EXPECT_EQ(capture.out(), std::string(kCountLine) + "JSON==>" +
                               "{\"n0\":0,\"n1\":2,\"n2\":1,\"n3\":1,\"n4\":0,\"n5\":0,\"n6\":0,\"n7\":0,\"n8\":0,\"n9\":0}\n");
}

TEST_F(PracticeStatsTest, DigitCountsSumOverRowsAndSkipNull) {
  userDb.execCommand("insert into records(errstr) values('90'), (NULL), ('0099'), ('')");
  OutputCapture capture;
  EXPECT_EQ(Call("getNumErrCount"),
            Str(u"{\"n0\":3,\"n1\":0,\"n2\":0,\"n3\":0,\"n4\":0,\"n5\":0,\"n6\":0,\"n7\":0,\"n8\":0,\"n9\":3}"));
}

TEST_F(PracticeStatsTest, DigitCountsOfNoRowsAreTenEmptyTexts) {
  OutputCapture capture;
  const std::u16string empty =
      u"{\"n0\":\"\",\"n1\":\"\",\"n2\":\"\",\"n3\":\"\",\"n4\":\"\",\"n5\":\"\",\"n6\":\"\",\"n7\":\"\","
      u"\"n8\":\"\",\"n9\":\"\"}";
  EXPECT_EQ(Call("getNumErrCount"), Str(empty));
  userDb.execCommand("insert into records(errstr) values(NULL)");
  EXPECT_EQ(Call("getNumErrCount"), Str(empty));
}

TEST_F(PracticeStatsTest, DigitCountsOnADatabaseErrorAreAnEmptyObject) {
  userDb.execCommand("drop table records");
  OutputCapture capture;
  EXPECT_EQ(Call("getNumErrCount"), Str(u"{}"));
  EXPECT_EQ(capture.out(), std::string(kCountLine) + "ERROR:" + lastDbError + "\n");
}

class ExportTest : public test::ExportFixture {
 protected:
  // records as a view whose second row fails while the cursor advances.
  static void MakeSecondRowFail() {
    userDb.execCommand("drop table records");
    userDb.execCommand(
        "create view records as select 1 as id, '2021-01-03 10:00:00' as date_time, 1 as category, "
        "60 as totalsec, 1.5 as speed, 99.0 as rate, 2.5 as score, 10 as totalnum, 0 as errnum, 0 as bknum, "
        "'' as errstr, 'first' as typedesc, 0 as piaonum "
        "union all select abs(-9223372036854775808), '', 1, 1, 1.0, 1.0, 1.0, 1, 1, 1, '', 'second', 0");
  }
};

TEST_F(ExportTest, HeaderAndLinesByteForByte) {
  Insert("('2021-01-03 10:00:00', '" + Narrow("数字练习") + "', 100, 60, 110.25, 120.5, 98.5, 2, 1, 0, '12', 0), "
         "('2021-01-04 11:30:00', 'amount', 50, 45, 75.125, 80, 100, 0, 2, 1, '', 3)");
  EXPECT_EQ(Export(u"history.csv"), Bool(true));
  EXPECT_EQ(File("history.csv"), std::string(kHeader) + "2021-01-03 10:00:00," + Narrow("数字练习") +
                                     ",100,60,110.25,120.50,98.50,2\r\n"
                                     "2021-01-04 11:30:00,amount,50,45,75.12,80.00,100.00,0\r\n");
  EXPECT_EQ(out_, "");
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{"history.csv"}) << "no temporary file is left";
}

TEST_F(ExportTest, NullColumnsAreEmptyOrZero) {
  Insert("(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  EXPECT_EQ(Export(u"history.csv"), Bool(true));
  EXPECT_EQ(File("history.csv"), std::string(kHeader) + ",,0,0,0.00,0.00,0.00,0\r\n");
}

TEST_F(ExportTest, TextValuesAreNeverQuoted) {
  Insert("('2021-01-03', 'a,b', 1, 2, 3, 4, 5, 6, 0, 0, '', 0), "
         "('2021-01-03', 'line' || char(10) || 'feed', 1, 2, 3, 4, 5, 6, 0, 0, '', 0), "
         "('2021-01-03', '\"q\"', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  EXPECT_EQ(Export(u"history.csv"), Bool(true));
  const std::string body = File("history.csv").substr(sizeof kHeader - 1);
  const std::string first = body.substr(0, body.find("\r\n"));
  EXPECT_EQ(std::count(first.begin(), first.end(), ','), 8) << "nine fields: " << first;
  // Written as a text-mode stream on Windows writes a line feed.
  EXPECT_EQ(body, "2021-01-03,a,b,1,2,3.00,4.00,5.00,6\r\n"
                  "2021-01-03,line\r\nfeed,1,2,3.00,4.00,5.00,6\r\n"
                  "2021-01-03,\"q\",1,2,3.00,4.00,5.00,6\r\n");
}

TEST_F(ExportTest, EveryLineEndsInCarriageReturnAndLineFeed) {
  for (int i = 0; i < 5; ++i) Insert("('2021-01-03', 't', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  EXPECT_EQ(Export(u"history.csv"), Bool(true));
  const std::string bytes = File("history.csv");
  std::size_t lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    ++lines;
    EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
  }
  EXPECT_EQ(lines, 6u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

// The reals are formatted as "%.2f" in the C locale formats them.
TEST_F(ExportTest, RealsAsTwoDecimalFixedPoint) {
  const double values[] = {0.0,   0.005,  0.015,     0.125,  0.375, 1.005,   2.675,   98.5,    100.0,
                           -0.001, -12.5, 123456.789, 1e15,  1e300, -1.7976931348623157e308};
  std::string expected = kHeader;
  for (const double value : values) {
    char sql[512];
    std::snprintf(sql, sizeof sql, "('d', 't', 0, 0, 0, 0, %.17g, 0, 0, 0, '', 0)", value);
    Insert(sql);
    char line[512];
    std::snprintf(line, sizeof line, "%s,%s,%d,%d,%.2f,%.2f,%.2f,%d\r\n", "d", "t", 0, 0, 0.0, 0.0, value, 0);
    expected += line;
  }
  Insert("('d', 't', 0, 0, 0, 0, 9e999, 0, 0, 0, '', 0), ('d', 't', 0, 0, 0, 0, -9e999, 0, 0, 0, '', 0)");
  expected += "d,t,0,0,0.00,0.00,inf,0\r\nd,t,0,0,0.00,0.00,-inf,0\r\n";
  EXPECT_EQ(Export(u"history.csv"), Bool(true));
  EXPECT_EQ(File("history.csv"), expected);
}

TEST_F(ExportTest, EmptyHistoryIsTheHeaderAlone) {
  EXPECT_EQ(Export(u"history.csv"), Bool(true));
  EXPECT_EQ(File("history.csv"), kHeader);
}

TEST_F(ExportTest, SecondExportReplacesTheFirst) {
  Insert("('first', 't', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  ASSERT_EQ(Export(u"history.csv"), Bool(true));
  userDb.execCommand("update records set date_time='second'");
  EXPECT_EQ(Export(u"history.csv"), Bool(true));
  EXPECT_EQ(File("history.csv"), std::string(kHeader) + "second,t,1,2,3.00,4.00,5.00,6\r\n");
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{"history.csv"});
}

TEST_F(ExportTest, ChinesePathIsAFileNameOfThisSystem) {
  EXPECT_EQ(Export(u"练习记录.csv"), Bool(true));
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{"练习记录.csv"});
}

// A path the ANSI code page cannot hold would be narrowed into another
// name ('?' for what it lacks): refused, and no file of either name is
// touched. Characters it holds, a literal '?' among them, still export.
#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

struct PathCase {
  const char* label;
  friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }
  std::u16string path;
  bool exported;
};

class ExportPaths : public ExportTest, public testing::WithParamInterface<PathCase> {};

// A file of the current folder by its name as the C runtime takes it: the
// tests' path helpers would read the narrow name as UTF-8 on Windows.
void WriteHere(const std::string& name, const std::string& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  ASSERT_NE(file, nullptr) << name;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string ReadHere(const std::string& name) {
  std::string bytes;
  if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

TEST_P(ExportPaths, OnlyWhereTheNarrowPathNamesTheSameFile) {
  const std::u16string& path = GetParam().path;
  const std::string narrow = WideToNarrow(path, platform::kAnsiCodePage);
  // The file the narrow path names, as the C runtime's calls take it and
  // as the folder's listing spells it.
  const std::string native = platform::NativePathFromNarrow(narrow);
  const std::string listed = platform::Utf16ToUtf8(NarrowToWide(narrow));
  // On Windows no file name holds a '?': there the narrowed name is none.
  const bool nameable = GetParam().exported || narrow.find('?') == std::string::npos || !kWindows;
  if (nameable) WriteHere(native, "unrelated");
  EXPECT_EQ(Export(path), Bool(GetParam().exported));
  if (nameable) {
    EXPECT_EQ(ReadHere(native), GetParam().exported ? kHeader : "unrelated");
  }
  EXPECT_EQ(OtherFiles(), nameable ? std::vector<std::string>{listed} : std::vector<std::string>{});
}

const PathCase kPathCases[] = {
    {"Latin", u"\u00DCbersicht.csv", false},
    {"EmojiAndHangul", u"x\U0001F600\uD55C.csv", false},
    {"LoneSurrogate", u"a\xD800.csv", false},
    {"Chinese", u"\u7EC3\u4E60.csv", true},
    {"GreekInTheCodePage", u"\u03B1\u03B2.csv", true},
    // A name of its own may hold one, except on Windows.
    {"QuestionMarkOfItsOwn", u"what?.csv", !kWindows},
};

INSTANTIATE_TEST_SUITE_P(Table, ExportPaths, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& param) { return param.param.label; });

// The temporary file's name is its own: a target at the system's limit on
// a name (Linux) or a path (Windows) exports as writing it in place would.
TEST_F(ExportTest, TargetAtTheSystemsLimit) {
#ifdef _WIN32
  const std::size_t folderUnits = fs::absolute(dir_.path()).string().size() + 1;
  if (folderUnits + 24 > 259) GTEST_SKIP() << "the test folder leaves no room for a long name";
  const std::string name = std::string(259 - folderUnits - 4, 'a') + ".csv";
#else
  const std::string name = std::string(251, 'a') + ".csv";  // NAME_MAX bytes
#endif
  Insert("('2021-01-02 09:00:00', 'row', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  const std::string line = "2021-01-02 09:00:00,row,1,2,3.00,4.00,5.00,6\r\n";
  const std::u16string path(name.begin(), name.end());
  EXPECT_EQ(Export(path), Bool(true)) << "no file there yet";
  EXPECT_EQ(File(name), kHeader + line);
  userDb.execCommand("update records set typedesc='again'");
  EXPECT_EQ(Export(path), Bool(true)) << "over an earlier export";
  EXPECT_EQ(File(name), kHeader + std::string("2021-01-02 09:00:00,again,1,2,3.00,4.00,5.00,6\r\n"));
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{name}) << "no temporary file is left";
}

TEST_F(ExportTest, WithoutArgumentIsFalseAndCreatesNothing) {
  OutputCapture capture;
  EXPECT_EQ(Call("exportCsv"), Bool(false));
  EXPECT_EQ(capture.out(), "");
  EXPECT_TRUE(OtherFiles().empty());
}

struct UnwritableCase {
  const char* label;
  friend void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.label; }
  std::u16string path;
};

class UnwritableTargets : public ExportTest, public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableTargets, AreFalseWithNoMessageAndNothingMade) {
  fs::create_directory(dir_.path() / "folder");
  Insert("('d', 't', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  EXPECT_EQ(Export(GetParam().path), Bool(false));
  EXPECT_EQ(out_, "");
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir_.path() / "folder"));
}

INSTANTIATE_TEST_SUITE_P(Table, UnwritableTargets,
                         testing::Values(UnwritableCase{"MissingFolder", u"nosuch/history.csv"},
                                         UnwritableCase{"TargetIsAFolder", u"folder"},
                                         UnwritableCase{"FolderWithSeparator", u"folder/"},
                                         UnwritableCase{"EmptyPath", u""}),
                         [](const testing::TestParamInfo<UnwritableCase>& param) { return param.param.label; });

TEST_F(ExportTest, FailingSelectWritesNothing) {
  WriteFileBytes(dir_.file("history.csv"), "earlier");
  userDb.execCommand("drop table records");
  EXPECT_EQ(Export(u"history.csv"), Bool(false));
  EXPECT_EQ(lastDbError, "execQuery error:SQLITE_ERROR[1]: no such table: records");
  EXPECT_EQ(out_, "ERROR:" + lastDbError + "\n");
  EXPECT_EQ(File("history.csv"), "earlier");
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{"history.csv"});
}

TEST_F(ExportTest, DatabaseErrorPartWayKeepsTheEarlierExport) {
  Insert("('2021-01-02', 'earlier', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  ASSERT_EQ(Export(u"history.csv"), Bool(true));
  const std::string earlier = File("history.csv");
  MakeSecondRowFail();
  EXPECT_EQ(Export(u"history.csv"), Bool(false));
  EXPECT_EQ(lastDbError, "execQuery error:SQLITE_ERROR[1]: integer overflow");
  EXPECT_EQ(out_, "ERROR:" + lastDbError + "\n");
  EXPECT_EQ(File("history.csv"), earlier);
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{"history.csv"}) << "the temporary file is removed";
}

TEST_F(ExportTest, DatabaseErrorPartWayLeavesNoFileWhereNoneWas) {
  MakeSecondRowFail();
  EXPECT_EQ(Export(u"history.csv"), Bool(false));
  EXPECT_TRUE(OtherFiles().empty());
}

#if defined(__unix__)
TEST_F(ExportTest, LinkIsWrittenThroughAndStaysALink) {
  WriteFileBytes(dir_.file("real.csv"), "earlier");
  fs::create_symlink("real.csv", dir_.path() / "link.csv");
  EXPECT_EQ(Export(u"link.csv"), Bool(true));
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "link.csv"));
  EXPECT_EQ(File("real.csv"), kHeader);
  EXPECT_EQ(OtherFiles(), (std::vector<std::string>{"link.csv", "real.csv"}));
}

// A folder where no file can be made (for a user other than root: no write
// permission on it) may hold a file the user can write; it is written in
// place, as opening it for writing does, and nothing else is made there.
TEST_F(ExportTest, WritableFileInAFolderThatTakesNoNewFile) {
  const fs::path folder = dir_.path() / "shared";
  fs::create_directory(folder);
  WriteFileBytes((folder / "history.csv").string(), "earlier");
  Insert("('2021-01-02 09:00:00', 'row', 1, 2, 3, 4, 5, 6, 0, 0, '', 0)");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const test::ScriptValue result = Export(u"shared/history.csv");
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(result, Bool(true));
  EXPECT_EQ(File("shared/history.csv"), std::string(kHeader) + "2021-01-02 09:00:00,row,1,2,3.00,4.00,5.00,6\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a temporary file was left";
}

TEST_F(ExportTest, ReplacedFileKeepsItsPermissions) {
  WriteFileBytes(dir_.file("history.csv"), "earlier");
  fs::permissions(dir_.path() / "history.csv", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Export(u"history.csv"), Bool(true));
  EXPECT_EQ(fs::status(dir_.path() / "history.csv").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
#endif

}  // namespace
}  // namespace vorlix
