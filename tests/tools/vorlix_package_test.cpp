// The package tool, run as its built program: packing folder trees made in a
// temporary folder, and listing packages as the host reads them.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/package/package_bytes.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;
using test::Narrow;
using test::PackageBytes;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs the tool with its output in files of a folder of its own, so the
// test's own output is never mixed in.
Result RunTool(const std::vector<std::string>& args) {
  test::TempDir outputs;
  std::string command = ShellQuoted(VORLIX_PACKAGE_TOOL);
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  command += " >" + ShellQuoted(outputs.file("out")) + " 2>" + ShellQuoted(outputs.file("err"));
  const int raw = std::system(command.c_str());
  Result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = test::ReadFileBytes(outputs.file("out"));
  result.err = test::ReadFileBytes(outputs.file("err"));
  return result;
}

void MakeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  test::WriteFileBytes(path.string(), bytes);
}

std::string Version(int version) { return Narrow(("文件版本=" + std::to_string(version) + "\n").c_str()); }

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PackageToolPack : public testing::Test {
 protected:
  PackageToolPack() : tree(dir.path() / "tree"), out(dir.file("out.pkg")) {
    fs::create_directories(tree);
  }
  test::TempDir dir;
  fs::path tree;
  std::string out;
};

TEST_F(PackageToolPack, PacksTreeSortedAndListsIt) {
  MakeFile(tree / "index.html", "<html></html>");
  MakeFile(tree / "css" / "App.css", "body{}");
  MakeFile(tree / "js" / "app.js", "var a=1;");
  MakeFile(tree / "img" / "logo.PNG", std::string("\x89PNG\r\n\0\x1A", 8));
  MakeFile(tree / "fonts" / "a.woff2", "");
  MakeFile(tree / "LICENSE", "text");
  MakeFile(tree / ".hidden" / "deep" / "x.json", "{}");
  fs::create_directories(tree / "empty" / "folder");

  const Result pack = RunTool({"pack", tree.string(), out});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(pack.err, "");
  // Records in byte order of their relative names, version 1 by default.
  EXPECT_EQ(test::ReadFileBytes(out),
            PackageBytes(1)
                .Record(".hidden/deep/x.json", "{}")
                .Record("LICENSE", "text")
                .Record("css/App.css", "body{}")
                .Record("fonts/a.woff2", "")
                .Record("img/logo.PNG", std::string("\x89PNG\r\n\0\x1A", 8))
                .Record("index.html", "<html></html>")
                .Record("js/app.js", "var a=1;")
                .str());

  const Result list = RunTool({"list", out});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, Version(1) +
                          ".hidden/deep/x.json\tapplication/json\t2\n"
                          "css/app.css\ttext/css\t6\n"
                          "fonts/a.woff2\tapplication/x-font-woff2\t0\n"
                          "img/logo.png\timage/png\t8\n"
                          "index.html\ttext/html\t13\n"
                          "js/app.js\tapplication/x-javascript\t8\n"
                          "license\ttext/plain\t4\n");
  EXPECT_EQ(list.err,
            "Read Source  .hidden/deep/x.json\r\nRead Source  license\r\n"
            "Read Source  css/app.css\r\nRead Source  fonts/a.woff2\r\n"
            "Read Source  img/logo.png\r\nRead Source  index.html\r\n"
            "Read Source  js/app.js\r\n");
}

TEST_F(PackageToolPack, EmptyFolderGivesVersionOnly) {
  const Result pack = RunTool({"pack", tree.string(), out, "--version", "42"});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(test::ReadFileBytes(out), PackageBytes(42).str());
}

struct VersionCase {
  std::string title;
  std::vector<std::string> option;  // placed after DIR OUT
  int status;
  int version;  // written when status is 0
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.title; }

class PackageToolVersion : public PackageToolPack,
                           public testing::WithParamInterface<VersionCase> {};

TEST_P(PackageToolVersion, AcceptsOnlyHostVersions) {
  const VersionCase& c = GetParam();
  test::WriteFileBytes(out, "previous package");
  MakeFile(tree / "a.js", "1");
  std::vector<std::string> args = {"pack", tree.string(), out};
  args.insert(args.end(), c.option.begin(), c.option.end());
  const Result pack = RunTool(args);
  EXPECT_EQ(pack.status, c.status) << pack.err;
  if (c.status == 0) {
    EXPECT_EQ(test::ReadFileBytes(out), PackageBytes(c.version).Record("a.js", "1").str());
  } else {
    EXPECT_NE(pack.err.find("version must be a whole number from 1 to 5000"), std::string::npos)
        << pack.err;
    EXPECT_EQ(test::ReadFileBytes(out), "previous package");
  }
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"out.pkg", "tree"}));
}

INSTANTIATE_TEST_SUITE_P(
    PackageTool, PackageToolVersion,
    testing::Values(VersionCase{"Default", {}, 0, 1}, VersionCase{"One", {"--version", "1"}, 0, 1},
                    VersionCase{"Max", {"--version", "5000"}, 0, 5000},
                    VersionCase{"Zero", {"--version", "0"}, 1, 0},
                    VersionCase{"AboveMax", {"--version", "5001"}, 1, 0},
                    VersionCase{"Negative", {"--version", "-1"}, 1, 0},
                    VersionCase{"Huge", {"--version", "99999999999999999999"}, 1, 0},
                    VersionCase{"NotNumber", {"--version", "abc"}, 1, 0},
                    VersionCase{"TrailingText", {"--version", "5x"}, 1, 0},
                    VersionCase{"Empty", {"--version", ""}, 1, 0},
                    VersionCase{"Plus", {"--version", "+5"}, 1, 0}),
    [](const testing::TestParamInfo<VersionCase>& p) { return p.param.title; });

TEST_F(PackageToolPack, VersionOptionMayComeFirst) {
  MakeFile(tree / "a.js", "1");
  const Result pack = RunTool({"pack", "--version", "7", tree.string(), out});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(test::ReadFileBytes(out), PackageBytes(7).Record("a.js", "1").str());
}

TEST_F(PackageToolPack, MissingFolderIsRefused) {
  const Result pack = RunTool({"pack", (dir.path() / "absent").string(), out});
  EXPECT_EQ(pack.status, 1);
  EXPECT_NE(pack.err.find("no such folder"), std::string::npos) << pack.err;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(PackageToolPack, FileInsteadOfFolderIsRefused) {
  MakeFile(tree / "a.js", "1");
  const Result pack = RunTool({"pack", (tree / "a.js").string(), out});
  EXPECT_EQ(pack.status, 1);
  EXPECT_NE(pack.err.find("no such folder"), std::string::npos) << pack.err;
  EXPECT_FALSE(fs::exists(out));
}

// The output cannot be put in place (a folder holds its name): nothing is
// left behind, not even the temporary file.
TEST_F(PackageToolPack, FailedRenameLeavesNoTemporaryFile) {
  MakeFile(tree / "a.js", "1");
  fs::create_directories(dir.path() / "out.pkg" / "inner");
  const Result pack = RunTool({"pack", tree.string(), out});
  EXPECT_EQ(pack.status, 1);
  EXPECT_NE(pack.err.find("cannot replace"), std::string::npos) << pack.err;
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"out.pkg", "tree"}));
  EXPECT_TRUE(fs::is_directory(dir.path() / "out.pkg" / "inner"));
}

TEST_F(PackageToolPack, OutputFolderMissingIsRefused) {
  MakeFile(tree / "a.js", "1");
  const Result pack = RunTool({"pack", tree.string(), dir.file("no/such/out.pkg")});
  EXPECT_EQ(pack.status, 1);
  EXPECT_NE(pack.err.find("cannot write"), std::string::npos) << pack.err;
  EXPECT_FALSE(fs::exists(dir.path() / "no"));
}

TEST_F(PackageToolPack, ReplacesExistingOutput) {
  MakeFile(tree / "a.js", "1");
  test::WriteFileBytes(out, "previous package, longer than the new one");
  const Result pack = RunTool({"pack", tree.string(), out});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(test::ReadFileBytes(out), PackageBytes(1).Record("a.js", "1").str());
}

TEST_F(PackageToolPack, OutputInsideFolderIsNotPackedIntoItself) {
  MakeFile(tree / "a.js", "1");
  const std::string inside = (tree / "source.dll").string();
  ASSERT_EQ(RunTool({"pack", tree.string(), inside}).status, 0);
  const Result again = RunTool({"pack", tree.string(), inside});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(test::ReadFileBytes(inside), PackageBytes(1).Record("a.js", "1").str());
}

TEST_F(PackageToolPack, NamesMeetingOnOneKeyAreWarnedAbout) {
  MakeFile(tree / "A.js", "upper");
  MakeFile(tree / "a.js", "lo");
  const Result pack = RunTool({"pack", tree.string(), out});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_NE(pack.err.find("A.js and a.js both load as a.js"), std::string::npos) << pack.err;
  const Result list = RunTool({"list", out});
  EXPECT_EQ(list.out, Version(1) + "a.js\tapplication/x-javascript\t2\n");
}

TEST_F(PackageToolPack, LinkedFilesArePackedLinkedFoldersSkipped) {
  MakeFile(dir.path() / "outside" / "shared.css", "s{}");
  MakeFile(tree / "a.js", "1");
  fs::create_symlink(dir.path() / "outside" / "shared.css", tree / "link.css");
  fs::create_directory_symlink(dir.path() / "outside", tree / "linked");
  fs::create_directory_symlink(tree, tree / "loop");
  fs::create_symlink(dir.path() / "absent", tree / "dangling");
  const Result pack = RunTool({"pack", tree.string(), out});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(test::ReadFileBytes(out),
            PackageBytes(1).Record("a.js", "1").Record("link.css", "s{}").str());
  EXPECT_NE(pack.err.find("skipped linked: linked folders are not followed"), std::string::npos)
      << pack.err;
  EXPECT_NE(pack.err.find("skipped loop: linked folders are not followed"), std::string::npos)
      << pack.err;
  EXPECT_NE(pack.err.find("skipped dangling: not a regular file"), std::string::npos) << pack.err;
}

TEST_F(PackageToolPack, TrailingSlashOnFolderMakesSameNames) {
  MakeFile(tree / "sub" / "b.css", "b");
  const Result pack = RunTool({"pack", tree.string() + "/", out});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(test::ReadFileBytes(out), PackageBytes(1).Record("sub/b.css", "b").str());
}

struct UsageCase {
  std::string title;
  std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.title; }

class PackageToolUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(PackageToolUsage, WrongArgumentsShowUsage) {
  const Result result = RunTool(GetParam().args);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("usage:", 0), 0u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    PackageTool, PackageToolUsage,
    testing::Values(UsageCase{"NoArguments", {}}, UsageCase{"UnknownCommand", {"unpack", "x"}},
                    UsageCase{"PackWithoutOutput", {"pack", "dir"}},
                    UsageCase{"PackThreePaths", {"pack", "dir", "out", "more"}},
                    UsageCase{"VersionWithoutValue", {"pack", "dir", "out", "--version"}},
                    UsageCase{"VersionTwice",
                              {"pack", "dir", "out", "--version", "1", "--version", "2"}},
                    UsageCase{"UnknownOption", {"pack", "dir", "out", "--level", "3"}},
                    UsageCase{"ListWithoutPackage", {"list"}},
                    UsageCase{"ListTwoPackages", {"list", "a", "b"}}),
    [](const testing::TestParamInfo<UsageCase>& p) { return p.param.title; });

TEST(PackageTool, HelpGoesToStandardOutput) {
  const Result result = RunTool({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("usage:", 0), 0u) << result.out;
}

struct ListCase {
  std::string title;
  std::string bytes;
  int status;
  std::string out;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.title; }

class PackageToolList : public testing::TestWithParam<ListCase> {};

TEST_P(PackageToolList, PrintsAsHostReads) {
  const ListCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.file("source.dll");
  test::WriteFileBytes(path, c.bytes);
  const Result list = RunTool({"list", path});
  EXPECT_EQ(list.status, c.status) << list.err;
  EXPECT_EQ(list.out, c.out);
  const bool boxShown = list.err.find("[错误] 程序目录下source.dll错误\n") != std::string::npos;
  EXPECT_EQ(boxShown, c.status != 0) << list.err;
}

INSTANTIATE_TEST_SUITE_P(
    PackageTool, PackageToolList,
    testing::Values(
        ListCase{"SameKeySecondWins",
                 PackageBytes(1).Record("JS\\App.js", "12345").Record("js/app.js", "123").str(), 0,
                 Version(1) + "js/app.js\tapplication/x-javascript\t3\n"},
        ListCase{"Version0", PackageBytes(0).Record("a.js", "1").str(), 1, Version(0)},
        ListCase{"Version5001", PackageBytes(5001).Record("a.js", "1").str(), 1, Version(5001)},
        ListCase{"VersionMinus1", PackageBytes(-1).Record("a.js", "1").str(), 1, Version(-1)},
        ListCase{"EmptyFile", "", 1, Version(0)},
        ListCase{"Version1", PackageBytes(1).Record("a.js", "1").str(), 0,
                 Version(1) + "a.js\tapplication/x-javascript\t1\n"},
        ListCase{"Version5000", PackageBytes(5000).Record("a.js", "1").str(), 0,
                 Version(5000) + "a.js\tapplication/x-javascript\t1\n"},
        ListCase{"OnlyVersion", PackageBytes(9).str(), 0, Version(9)},
        ListCase{"EndsAfterName",
                 PackageBytes(1).Record("b.css", "xy").Record("a.png", "").Uint32(4).Bytes("c.js")
                     .str(),
                 0, Version(1) + "err2\na.png\timage/png\t0\nb.css\ttext/css\t2\n"},
        ListCase{"NameLengthZero", PackageBytes(1).Record("a.js", "1").Uint32(0).str(), 0,
                 Version(1) + "err1\na.js\tapplication/x-javascript\t1\n"},
        ListCase{"FinalDataCutShort",
                 PackageBytes(1).Record("a.js", "1").Uint32(4).Bytes("b.js").Uint32(9).Bytes("x")
                     .str(),
                 0, Version(1) + "err3\na.js\tapplication/x-javascript\t1\n"},
        ListCase{"MimeTypes",
                 PackageBytes(1)
                     .Record("logo.PNG", "1")
                     .Record("page.xhtml", "22")
                     .Record("data.xlsx", "333")
                     .Record("sound.wav", "4444")
                     .Record("README", "55555")
                     .Record("f/Icons.TTF", "")
                     .Record("img.old/logo", "7")
                     .str(),
                 0,
                 Version(1) +
                     "data.xlsx\ttext/plain\t3\n"
                     "f/icons.ttf\tapplication/x-font-ttf\t0\n"
                     "img.old/logo\ttext/plain\t1\n"
                     "logo.png\timage/png\t1\n"
                     "page.xhtml\ttext/plain\t2\n"
                     "readme\ttext/plain\t5\n"
                     "sound.wav\ttext/plain\t4\n"}),
    [](const testing::TestParamInfo<ListCase>& p) { return p.param.title; });

TEST(PackageTool, ListMissingPackage) {
  test::TempDir dir;
  const std::string path = dir.file("absent.dll");
  const Result list = RunTool({"list", path});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, Narrow("读文件失败") + path + "\n");
  EXPECT_EQ(list.err, "[错误] 程序目录下缺少source.dll\n");
}

TEST(PackageTool, ListWritesReaderDebuggerLines) {
  test::TempDir dir;
  const std::string path = dir.file("p.dll");
  test::WriteFileBytes(path,
                       PackageBytes(1).Record("JS\\App.js", "1").Record("js/app.js", "2").str());
  const Result list = RunTool({"list", path});
  EXPECT_EQ(list.err, "Read Source  js/app.js\r\nRead Source  js/app.js\r\n");
}

}  // namespace
}  // namespace vorlix
