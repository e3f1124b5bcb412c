// The page's text files on real files: read whole as UTF-8 up to the limit,
// written through the durable replace in UTF-8 or the ANSI code page, and a
// folder's files of one extension listed; every refusal leaves the disk as
// it was. (A full disk: tests/faults/full_disk_test.cpp.)
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "tests/bridge/script_fixture.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

using test::Bool;
using test::Null;
using test::ReadFileBytes;
using test::ScriptValue;
using test::Str;
using test::WriteFileBytes;

constexpr std::size_t kLimit = 1 << 20;

// Whether a file's permission bits keep this process out (not for root,
// nor on Windows).
bool PermissionsBind() {
#ifdef _WIN32
  return false;
#else
  return geteuid() != 0;
#endif
}

// The bytes of a file named in UTF-16, on both systems: the tests' narrow
// path helpers would take a Chinese name as another on Windows.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class TextFilesTest : public test::ScriptFunctionTest {
 protected:
  ScriptValue Read(const std::u16string& path) { return CallCaptured("jsReadTextFile", {path}); }
  ScriptValue Write(const std::vector<std::u16string>& args) { return CallCaptured("jsWriteTextFile", args); }
  ScriptValue List(const std::u16string& folder, const std::u16string& extension) {
    return CallCaptured("jsListFiles", {folder, extension});
  }
  std::u16string At(const std::string& name) const { return platform::Utf8ToUtf16(dir_.file(name)); }
};

struct ReadCase {
  const char* label;
  std::string bytes;
  bool read;
  std::u16string text;  // when read
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }
};

class ReadText : public TextFilesTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadText, GivesTheWholeTextOrNull) {
  const ReadCase& c = GetParam();
  WriteFileBytes(dir_.file("in.vxexam"), c.bytes);
  EXPECT_EQ(Read(At("in.vxexam")), c.read ? Str(c.text) : Null());
  EXPECT_EQ(ReadFileBytes(dir_.file("in.vxexam")), c.bytes) << "reading changed the file";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadText,
    testing::Values(
        ReadCase{"Json", "{\"title\": \"a\"}\n", true, u"{\"title\": \"a\"}\n"},
        ReadCase{"Empty", "", true, u""},
        ReadCase{"ChineseInUtf8", "\xE6\x9C\x9F\xE6\x9C\xAB", true, u"\u671F\u672B"},
        ReadCase{"MarkDropped", "\xEF\xBB\xBF{}", true, u"{}"},
        ReadCase{"OnlyTheFirstMarkDropped", "\xEF\xBB\xBF\xEF\xBB\xBF", true, u"\uFEFF"},
        ReadCase{"BeyondTheBasicPlane", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
        ReadCase{"AtTheLimit", std::string(kLimit, 'x'), true, std::u16string(kLimit, u'x')},
        ReadCase{"OneByteOverTheLimit", std::string(kLimit + 1, 'x'), false, u""},
        ReadCase{"Gbk", "\xC6\xDA\xC4\xA9", false, u""},
        ReadCase{"CutShortSequence", "ab\xE6\x9C", false, u""},
        ReadCase{"Overlong", "\xC0\xAF", false, u""},
        ReadCase{"EncodedSurrogate", "\xED\xA0\x80", false, u""},
        ReadCase{"ZeroByte", std::string("a\0b", 3), false, u""}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.label; });

TEST_F(TextFilesTest, ReadRefusesWhatIsNoReadableFile) {
  fs::create_directory(dir_.path() / "folder.vxexam");
  EXPECT_EQ(Read(At("missing.vxexam")), Null());
  EXPECT_EQ(Read(At("folder.vxexam")), Null());
  EXPECT_EQ(Read(u""), Null());
  // A name the ANSI code page cannot hold would reach another file ("x?"
  // where a name may hold a "?").
#ifndef _WIN32
  WriteFileBytes(dir_.file("x?.vxexam"), "{}");
#endif
  EXPECT_EQ(Read(platform::Utf8ToUtf16(dir_.file("x")) + u"\uD55C.vxexam"), Null());
  if (PermissionsBind()) {
    WriteFileBytes(dir_.file("locked.vxexam"), "{}");
    fs::permissions(dir_.path() / "locked.vxexam", fs::perms::none);
    EXPECT_EQ(Read(At("locked.vxexam")), Null());
  }
}

TEST_F(TextFilesTest, WritesUtf8OrTheAnsiCodePageAndReadsBack) {
  const fs::path exams = dir_.path() / fs::path(u"\u8003\u8BD5");  // 考试
  fs::create_directory(exams);
  const std::u16string path = platform::Utf8ToUtf16(dir_.file("")) + u"\u8003\u8BD5/2027A-7.vxresult";
  EXPECT_EQ(Write({path, u"{\"student\":\"7\",\"title\":\"\u671F\u672B\"}\n"}), Bool(true));
  EXPECT_EQ(Bytes(exams / "2027A-7.vxresult"), "{\"student\":\"7\",\"title\":\"\xE6\x9C\x9F\xE6\x9C\xAB\"}\n");
  EXPECT_EQ(Read(path), Str(u"{\"student\":\"7\",\"title\":\"\u671F\u672B\"}\n"));

  // The table a spreadsheet opens as it opens the history's export.
  EXPECT_EQ(Write({At("class.csv"), u"\u540D\u6B21,\u5B66\u53F7\r\n1,7\r\n", u"ansi"}), Bool(true));
  EXPECT_EQ(ReadFileBytes(dir_.file("class.csv")), "\xC3\xFB\xB4\xCE,\xD1\xA7\xBA\xC5\r\n1,7\r\n");
  // Any other form is UTF-8.
  EXPECT_EQ(Write({At("other.txt"), u"\u540D", u"utf-8"}), Bool(true));
  EXPECT_EQ(ReadFileBytes(dir_.file("other.txt")), "\xE5\x90\x8D");

  // Written again: replaced whole, nothing left beside it.
  EXPECT_EQ(Write({At("class.csv"), u"x"}), Bool(true));
  EXPECT_EQ(ReadFileBytes(dir_.file("class.csv")), "x");
  EXPECT_EQ(OtherFiles().size(), 3u) << "a temporary file was left";
  EXPECT_EQ(std::distance(fs::directory_iterator(exams), fs::directory_iterator()), 1);
}

struct RefusedWrite {
  const char* label;
  std::vector<std::u16string> args;  // the path relative to the program folder
  friend void PrintTo(const RefusedWrite& c, std::ostream* os) { *os << c.label; }
};

class WriteRefused : public TextFilesTest, public testing::WithParamInterface<RefusedWrite> {};

TEST_P(WriteRefused, IsFalseAndLeavesTheEarlierFile) {
  const RefusedWrite& c = GetParam();
  WriteFileBytes(dir_.file("earlier.txt"), "earlier");
  std::vector<std::u16string> args = c.args;
  args[0] = At(platform::Utf16ToUtf8(args[0]));
  EXPECT_EQ(Write(args), Bool(false));
  EXPECT_EQ(ReadFileBytes(dir_.file("earlier.txt")), "earlier");
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{"earlier.txt"}) << "a file was made or left";
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteRefused,
    testing::Values(RefusedWrite{"CharacterTheCodePageLacks", {u"earlier.txt", u"\uD55C", u"ansi"}},
                    RefusedWrite{"LoneSurrogate", {u"earlier.txt", u"a\xD800"}},
                    RefusedWrite{"OverTheLimit", {u"earlier.txt", std::u16string(kLimit + 1, u'x')}},
                    RefusedWrite{"OverTheLimitInUtf8", {u"earlier.txt", std::u16string(kLimit / 3 + 1, u'\u671F')}},
                    RefusedWrite{"MissingFolder", {u"missing/out.txt", u"x"}},
                    RefusedWrite{"AFolder", {u"", u"x"}},
                    RefusedWrite{"PathTheCodePageCannotHold", {u"\uD55C.txt", u"x"}}),
    [](const testing::TestParamInfo<RefusedWrite>& param) { return param.param.label; });

TEST_F(TextFilesTest, ListsTheFolderFilesOfOneExtensionInNameOrder) {
  const fs::path folder = dir_.path() / "results";
  fs::create_directory(folder);
  for (const char16_t* name : {u"b.vxresult", u"A.VXRESULT", u"\u5F20.vxresult", u"c.vxresult.txt", u"d.txt",
                               u"vxresult", u".vxresult", u"e.vxresultx"}) {
    Put(folder / fs::path(name), "{}");
  }
  fs::create_directory(folder / "f.vxresult");  // a folder of that name is no file
#ifdef _WIN32
  const std::u16string listed = u"[\"A.VXRESULT\",\"b.vxresult\",\"\u5F20.vxresult\"]";
#else
  fs::create_symlink(folder / "b.vxresult", folder / "g.vxresult");
  fs::create_symlink(folder / "f.vxresult", folder / "h.vxresult");
  WriteFileBytes((folder / "\xFF.vxresult").string(), "{}");  // no UTF-8 name: no path the page could give back
  const std::u16string listed = u"[\"A.VXRESULT\",\"b.vxresult\",\"g.vxresult\",\"\u5F20.vxresult\"]";
#endif
  const std::u16string results = platform::Utf8ToUtf16(folder.string());
  EXPECT_EQ(List(results, u"vxresult"), Str(listed));
  EXPECT_EQ(List(results + u"/", u"VXRESULT"), List(results, u"vxresult"));
  EXPECT_EQ(List(results, u"csv"), Str(u"[]"));
  EXPECT_EQ(List(results, u""), Str(u"[]"));

  EXPECT_EQ(List(At("missing"), u"vxresult"), Null());
  EXPECT_EQ(List(results + u"/d.txt", u"vxresult"), Null());
  if (PermissionsBind()) {
    fs::permissions(folder, fs::perms::owner_write);
    EXPECT_EQ(List(results, u"vxresult"), Null());
    fs::permissions(folder, fs::perms::owner_all);
  }
}

TEST_F(TextFilesTest, ListingStopsAtAThousandNames) {
  const fs::path folder = dir_.path() / "many";
  fs::create_directory(folder);
  for (int i = 0; i < 1005; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.vxresult", i);
    WriteFileBytes((folder / name).string(), "");
  }
  const ScriptValue listed = List(platform::Utf8ToUtf16(folder.string()), u"vxresult");
  ASSERT_EQ(listed.kind, ScriptValue::Kind::String);
  std::size_t names = 0;
  for (char16_t c : listed.text) names += c == u',';
  EXPECT_EQ(names + 1, 1000u);
  EXPECT_NE(listed.text.find(u"\"0999.vxresult\""), std::u16string::npos);
  EXPECT_EQ(listed.text.find(u"\"1000.vxresult\""), std::u16string::npos);
}

}  // namespace
}  // namespace vorlix
