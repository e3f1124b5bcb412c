// The package reader and its index: every case is a tiny package written
// into a temporary folder and read back, with the exact printed and
// debugger output.
#include "package/package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/allocation_probe.h"
#include "tests/package/package_bytes.h"
#include "tests/package/package_entry.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace vorlix {
namespace {

using test::Narrow;
using test::PackageBytes;

// The Linux platform layer shows a message box as one line on standard error.
std::string MessageBoxLine(const std::string& textUtf8) { return "[错误] " + textUtf8 + "\n"; }

const std::string kVersionRefused = MessageBoxLine("程序目录下source.dll错误");
const std::string kPackageMissing = MessageBoxLine("程序目录下缺少source.dll");

// Debugger lines reach standard error as UTF-8 on Linux.
std::string ReadSource(const std::string& keyUtf8) { return "Read Source  " + keyUtf8 + "\r\n"; }

std::string Version(int version) { return Narrow(("文件版本=" + std::to_string(version) + "\n").c_str()); }

struct Expected {
  std::string key;
  std::string mimeType;
  std::string content;
};

struct LoadCase {
  std::string title;
  std::string bytes;
  bool accepted;
  std::string out;
  std::string err;
  std::vector<Expected> entries;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.title; }

void ExpectEntries(const PackageIndex& index, const std::vector<Expected>& entries) {
  EXPECT_EQ(index.size(), entries.size());
  for (const Expected& e : entries) {
    const PackageEntry* entry = index.Find(e.key);
    ASSERT_NE(entry, nullptr) << e.key;
    EXPECT_EQ(entry->mimeType, e.mimeType) << e.key;
    ASSERT_EQ(entry->length, e.content.size()) << e.key;
    ASSERT_NE(entry->bytes, nullptr) << e.key;
    EXPECT_EQ(std::string(entry->bytes.get(), entry->length), e.content) << e.key;
    EXPECT_EQ(entry->bytes[entry->length], '\0') << e.key;
  }
}

class PackageLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(PackageLoadTest, ReadsAsDescribed) {
  const LoadCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.file("package.bin");
  test::WriteFileBytes(path, c.bytes);

  PackageIndex index;
  bool accepted = false;
  std::size_t largest = 0;
  test::OutputCapture output;
  {
    test::AllocationProbe probe;
    accepted = LoadPackageFile(path, index);
    largest = probe.largest();
  }
  // The capture ends before any assertion could print into it.
  const std::string out = output.out();
  const std::string err = output.err();
  EXPECT_EQ(accepted, c.accepted);
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(err, c.err);
  ExpectEntries(index, c.entries);
  // Whatever a length field claims, no single allocation outgrows the file
  // by more than bookkeeping.
  EXPECT_LE(largest, c.bytes.size() + 1024);
}

const std::string kHugeName = PackageBytes(1).Uint32(0xFFFFFFFFu).Bytes("twelve bytes").str();
const std::string kHugeData =
    PackageBytes(1).Uint32(4).Bytes("a.js").Uint32(0xFFFFFFFFu).Bytes("abcd").str();

INSTANTIATE_TEST_SUITE_P(
    PackageLoad, PackageLoadTest,
    testing::Values(
        // Versions.
        LoadCase{"OnlyVersionIsEmptyPackage", PackageBytes(1).str(), true, Version(1), "", {}},
        LoadCase{"Version1Accepted", PackageBytes(1).Record("index.html", "<p>").str(), true,
                 Version(1), ReadSource("index.html"), {{"index.html", "text/html", "<p>"}}},
        LoadCase{"Version5000Accepted", PackageBytes(5000).Record("a.css", "b{}").str(), true,
                 Version(5000), ReadSource("a.css"), {{"a.css", "text/css", "b{}"}}},
        LoadCase{"Version0Refused", PackageBytes(0).Record("a.css", "b{}").str(), false,
                 Version(0), kVersionRefused, {}},
        LoadCase{"Version5001Refused", PackageBytes(5001).Record("a.css", "b{}").str(), false,
                 Version(5001), kVersionRefused, {}},
        LoadCase{"VersionMinus1Refused", PackageBytes(-1).Record("a.css", "b{}").str(), false,
                 Version(-1), kVersionRefused, {}},
        LoadCase{"VersionLowestIntRefused", PackageBytes(INT32_MIN).str(), false,
                 Version(INT32_MIN), kVersionRefused, {}},
        LoadCase{"EmptyFileIsVersion0", "", false, Version(0), kVersionRefused, {}},
        // Missing high bytes of a short version count as zero.
        LoadCase{"OneByteVersion", "\x07", true, Version(7), "", {}},
        LoadCase{"TwoByteVersion", std::string("\x05\x00", 2), true, Version(5), "", {}},
        LoadCase{"TwoByteVersion5000", "\x88\x13", true, Version(5000), "", {}},
        LoadCase{"TwoByteVersion5001", "\x89\x13", false, Version(5001), kVersionRefused, {}},
        LoadCase{"ThreeByteVersion", "\x01\x02\x03", false, Version(0x030201), kVersionRefused,
                 {}},

        // Names, keys and types.
        LoadCase{"SameKeyLastRecordWins",
                 PackageBytes(1).Record("JS\\App.js", "first").Record("js/app.js", "second").str(),
                 true, Version(1), ReadSource("js/app.js") + ReadSource("js/app.js"),
                 {{"js/app.js", "application/x-javascript", "second"}}},
        LoadCase{"DataLengthZero", PackageBytes(1).Record("Empty.CSS", "").str(), true,
                 Version(1), ReadSource("empty.css"), {{"empty.css", "text/css", ""}}},
        LoadCase{"NameWithoutDotIsPlainText", PackageBytes(1).Record("LICENSE", "mit").str(), true,
                 Version(1), ReadSource("license"), {{"license", "text/plain", "mit"}}},
        LoadCase{"CapitalExtension", PackageBytes(1).Record("img\\logo.PNG", "\x89PNG").str(),
                 true, Version(1), ReadSource("img/logo.png"),
                 {{"img/logo.png", "image/png", "\x89PNG"}}},
        LoadCase{"UnknownExtensionsArePlainText",
                 PackageBytes(1)
                     .Record("page.xhtml", "1")
                     .Record("data.xlsx", "22")
                     .Record("sound.wav", "333")
                     .str(),
                 true, Version(1),
                 ReadSource("page.xhtml") + ReadSource("data.xlsx") + ReadSource("sound.wav"),
                 {{"page.xhtml", "text/plain", "1"},
                  {"data.xlsx", "text/plain", "22"},
                  {"sound.wav", "text/plain", "333"}}},
        LoadCase{"ExtensionAfterLastDotOfPath", PackageBytes(1).Record("Lib.JS/readme", "r").str(),
                 true, Version(1), ReadSource("lib.js/readme"),
                 {{"lib.js/readme", "text/plain", "r"}}},
        LoadCase{"ZeroByteEndsName",
                 PackageBytes(1)
                     .Uint32(9)
                     .Bytes(std::string("a.js\0junk", 9))
                     .Uint32(2)
                     .Bytes("ok")
                     .Record("b.css", "z")
                     .str(),
                 true, Version(1), ReadSource("a.js") + ReadSource("b.css"),
                 {{"a.js", "application/x-javascript", "ok"}, {"b.css", "text/css", "z"}}},
        LoadCase{"ContentKeptByteForByte",
                 PackageBytes(1).Record("bin/d.json", std::string("\0\xFF\r\n\0z", 6)).str(), true,
                 Version(1), ReadSource("bin/d.json"),
                 {{"bin/d.json", "application/json", std::string("\0\xFF\r\n\0z", 6)}}},
        // GBK bytes stay in the key; the debugger line carries them as text.
        LoadCase{"GbkNameKept", PackageBytes(1).Record("\xD6\xD0\xCE\xC4/A.HTML", "x").str(),
                 true, Version(1), ReadSource("中文/a.html"),
                 {{"\xD6\xD0\xCE\xC4/a.html", "text/html", "x"}}},

        // Damaged record lists end the reading and keep what came before.
        LoadCase{"NameLengthZero",
                 PackageBytes(1).Record("a.js", "1").Uint32(0).Bytes("rest").str(), true,
                 Version(1) + "err1\n", ReadSource("a.js"),
                 {{"a.js", "application/x-javascript", "1"}}},
        LoadCase{"NameLongerThanFile",
                 PackageBytes(1).Record("a.js", "1").Uint32(100).Bytes("short").str(), true,
                 Version(1) + "err1\n", ReadSource("a.js"),
                 {{"a.js", "application/x-javascript", "1"}}},
        LoadCase{"EndsRightAfterName",
                 PackageBytes(1).Record("a.js", "1").Record("b.js", "2").Uint32(4).Bytes("c.js")
                     .str(),
                 true, Version(1) + "err2\n", ReadSource("a.js") + ReadSource("b.js"),
                 {{"a.js", "application/x-javascript", "1"},
                  {"b.js", "application/x-javascript", "2"}}},
        LoadCase{"DataLengthCutShort",
                 PackageBytes(1).Record("a.js", "1").Uint32(4).Bytes("b.js").Bytes("\x01\x00").str(),
                 true, Version(1) + "err2\n", ReadSource("a.js"),
                 {{"a.js", "application/x-javascript", "1"}}},
        // Fewer than four bytes where a name length would start simply end
        // the package.
        LoadCase{"TrailingBytesShorterThanLength",
                 PackageBytes(1).Record("a.js", "1").Bytes("\x01\x00\x00").str(), true, Version(1),
                 ReadSource("a.js"), {{"a.js", "application/x-javascript", "1"}}},
        // The cut-short final entry is dropped, and said so.
        LoadCase{"FinalDataCutShortIsDropped",
                 PackageBytes(1).Record("a.js", "1").Uint32(4).Bytes("b.js").Uint32(10).Bytes("abc")
                     .str(),
                 true, Version(1) + "err3\n", ReadSource("a.js"),
                 {{"a.js", "application/x-javascript", "1"}}},
        LoadCase{"FinalDataOneByteShort",
                 PackageBytes(1).Uint32(4).Bytes("b.js").Uint32(3).Bytes("ab").str(), true,
                 Version(1) + "err3\n", "", {}},
        // Four gigabytes declared in a 20-byte file.
        LoadCase{"HugeNameLength", kHugeName, true, Version(1) + "err1\n", "", {}},
        LoadCase{"HugeDataLength", kHugeData, true, Version(1) + "err3\n", "", {}}),
    [](const testing::TestParamInfo<LoadCase>& p) { return p.param.title; });

TEST(PackageLoad, HugeLengthFixturesAreTwentyBytes) {
  EXPECT_EQ(kHugeName.size(), 20u);
  EXPECT_EQ(kHugeData.size(), 20u);
}

TEST(PackageLoad, MissingFileIsReported) {
  test::TempDir dir;
  const std::string path = dir.file("absent.dll");
  PackageIndex index;
  test::OutputCapture output;
  const bool accepted = LoadPackageFile(path, index);
  EXPECT_EQ(output.out(), Narrow("读文件失败") + path + "\n");
  EXPECT_EQ(output.err(), kPackageMissing);
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(index.empty());
}

TEST(PackageLoad, AddsToEntriesAlreadyInIndex) {
  test::TempDir dir;
  const std::string first = dir.file("one.bin");
  const std::string second = dir.file("two.bin");
  test::WriteFileBytes(first, PackageBytes(1).Record("a.js", "old").Record("b.js", "b").str());
  test::WriteFileBytes(second, PackageBytes(2).Record("A.JS", "new").str());
  PackageIndex index;
  test::OutputCapture output;
  const bool firstAccepted = LoadPackageFile(first, index);
  const bool secondAccepted = LoadPackageFile(second, index);
  EXPECT_EQ(output.out(), Version(1) + Version(2));
  EXPECT_TRUE(firstAccepted);
  EXPECT_TRUE(secondAccepted);
  ExpectEntries(index, {{"a.js", "application/x-javascript", "new"},
                        {"b.js", "application/x-javascript", "b"}});
}

TEST(PackageLoad, LoadPackageReadsSourceDllOfCurrentFolder) {
  test::TempDir dir;
  test::WriteFileBytes(dir.file("source.dll"),
                       PackageBytes(3).Record("tools.html", "<html>").str());
  test::ScopedCurrentDir cwd(dir.path());
  test::OutputCapture output;
  const bool accepted = LoadPackage();
  EXPECT_EQ(output.out(), Version(3));
  ASSERT_TRUE(accepted);
  EXPECT_EQ(output.err(), ReadSource("tools.html"));
  const PackageEntry* entry = ProcessPackageIndex().Find("tools.html");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::string(entry->bytes.get(), entry->length), "<html>");
  EXPECT_EQ(entry->mimeType, "text/html");
}

TEST(PackageLoad, LoadPackageWithoutSourceDll) {
  test::TempDir dir;
  test::ScopedCurrentDir cwd(dir.path());
  const std::size_t before = ProcessPackageIndex().size();
  test::OutputCapture output;
  const bool accepted = LoadPackage();
  EXPECT_EQ(output.out(), Narrow("读文件失败source.dll\n"));
  EXPECT_FALSE(accepted);
  EXPECT_EQ(output.err(), kPackageMissing);
  EXPECT_EQ(ProcessPackageIndex().size(), before);
}

using test::MakeEntry;

TEST(PackageIndex, FindsStoredEntryWithoutCopyingIt) {
  PackageIndex index;
  PackageEntry entry = MakeEntry("text/css", "body{}");
  const char* stored = entry.bytes.get();
  index.Store("a.css", std::move(entry));
  const PackageEntry* found = index.Find("a.css");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->bytes.get(), stored);
  EXPECT_EQ(index.Find("a.css"), found);
}

TEST(PackageIndex, AbsentKeysAreNotFound) {
  PackageIndex index;
  EXPECT_EQ(index.Find("a.css"), nullptr);
  index.Store("a.css", MakeEntry("text/css", "x"));
  EXPECT_EQ(index.Find(""), nullptr);
  EXPECT_EQ(index.Find("A.css"), nullptr);
  EXPECT_EQ(index.Find("a.css "), nullptr);
  EXPECT_EQ(index.Find(std::string("a.css\0", 6)), nullptr);
}

TEST(PackageIndex, StoreReplacesEntryOfSameKey) {
  PackageIndex index;
  index.Store("k", MakeEntry("text/css", "old"));
  index.Store("k", MakeEntry("image/png", "newer"));
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.Find("k")->mimeType, "image/png");
  EXPECT_EQ(index.Find("k")->length, 5u);
  EXPECT_EQ(std::string(index.Find("k")->bytes.get()), "newer");
}

TEST(PackageIndex, KeyOrderIsByteOrder) {
  PackageIndex index;
  for (const char* key : {"b", "\xD6\xD0", "a/z", "A", "a", ""}) {
    index.Store(key, MakeEntry("text/plain", key));
  }
  std::vector<std::string> keys;
  for (const auto* item : index.KeyOrder()) keys.push_back(item->first);
  EXPECT_EQ(keys, (std::vector<std::string>{"", "A", "a", "a/z", "b", "\xD6\xD0"}));
}

}  // namespace
}  // namespace vorlix
