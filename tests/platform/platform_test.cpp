// The platform layer's services against the running system, the same cases
// for the Linux and the Windows implementation: account name capacity, the
// single-instance guard, program path, files and folders, library loading,
// host name, debugger output and message boxes.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/durable_file.h"
#include "platform/utf.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;
using test::Narrow;
using test::OutputCapture;
using test::ReadFileBytes;
using test::ScopedCurrentDir;
using test::TempDir;
using test::WriteFileBytes;

std::u16string Wide(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }

TEST(AccountNameTest, FitsOnlyWithRoomForItsTerminator) {
  std::u16string name;
  ASSERT_TRUE(platform::AccountName(name, 256));
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.find(u'\0'), std::u16string::npos);

  std::u16string exact = u"untouched";
  EXPECT_TRUE(platform::AccountName(exact, name.size() + 1));
  EXPECT_EQ(exact, name);

  std::u16string tooSmall = u"untouched";
  EXPECT_FALSE(platform::AccountName(tooSmall, name.size()));
  EXPECT_EQ(tooSmall, u"untouched");
  EXPECT_FALSE(platform::AccountName(tooSmall, 0));
  EXPECT_EQ(tooSmall, u"untouched");
}

class SingleInstanceTest : public testing::Test {
 protected:
  SingleInstanceTest() {
    std::random_device random;
    name_ = u"vorlix-test-" + Wide(std::to_string(random()) + std::to_string(random()));
#ifndef _WIN32
    // The lock files go to a folder of the test's own.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime) saved_ = runtime;
    hadRuntime_ = runtime != nullptr;
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
#endif
  }
  ~SingleInstanceTest() override {
#ifndef _WIN32
    if (hadRuntime_) {
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
#endif
  }

  TempDir dir_;
  std::u16string name_;
  std::string saved_;
  bool hadRuntime_ = false;
};

TEST_F(SingleInstanceTest, TheFirstHoldsTheGuardForGood) {
  EXPECT_EQ(platform::AcquireSingleInstance(name_), platform::InstanceGuard::First);
  // Every later attempt meets the first one's guard, also after a refusal.
  EXPECT_EQ(platform::AcquireSingleInstance(name_), platform::InstanceGuard::AlreadyRunning);
  EXPECT_EQ(platform::AcquireSingleInstance(name_), platform::InstanceGuard::AlreadyRunning);
  // Another name is another guard.
  EXPECT_EQ(platform::AcquireSingleInstance(name_ + u"-other"), platform::InstanceGuard::First);
}

TEST(ProgramPathTest, IsThisProgramsFile) {
  const std::u16string path = platform::ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(platform::FileExists(path));
  const std::size_t separator = path.rfind(platform::kDirectorySeparator);
  ASSERT_NE(separator, std::u16string::npos);
  const std::string name = platform::Utf16ToUtf8(path.substr(separator + 1));
  EXPECT_EQ(name.rfind("platform_tests", 0), 0u) << name;
}

class FolderTest : public testing::Test {
 protected:
  FolderTest() : cwd_(fs::current_path()) {}

  TempDir dir_;
  ScopedCurrentDir cwd_;  // restores the current folder afterwards
};

TEST_F(FolderTest, CurrentDirectoryResolvesBareNames) {
  WriteFileBytes(dir_.file("source.dll"), "x");
  ASSERT_TRUE(platform::ChangeDirectory(Wide(dir_.path().u8string())));
  EXPECT_TRUE(platform::FileExists(u"source.dll"));
  EXPECT_FALSE(platform::FileExists(u"userdata.db"));
  EXPECT_TRUE(platform::FileExists(Wide(dir_.path().u8string())));  // a folder exists too
}

TEST_F(FolderTest, MissingFolderIsRefusedAndTheCurrentOneStays) {
  ASSERT_TRUE(platform::ChangeDirectory(Wide(dir_.path().u8string())));
  EXPECT_FALSE(platform::ChangeDirectory(Wide((dir_.path() / "missing").u8string())));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_.path()));
}

TEST_F(FolderTest, NarrowPathsOfTheRuntimeAndWidePathsMeet) {
  // A name in the ANSI code page, written with the C runtime, is found by its
  // UTF-16 spelling, and the reverse.
  const std::string narrowName = Narrow("练习记录.csv");
  const std::string narrowPath = dir_.path().string() + "/" + narrowName;
  std::FILE* file = std::fopen(platform::NativePathFromNarrow(narrowPath).c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(platform::FileExists(Wide(dir_.path().u8string()) + u"/练习记录.csv"));
  EXPECT_EQ(platform::NarrowToWide(narrowName), u"练习记录.csv");
}

TEST_F(FolderTest, MoveReplacesTheTargetInOneStep) {
  const std::string from = dir_.file("new.tmp");
  const std::string to = dir_.file("history.csv");
  WriteFileBytes(to, "old");
  WriteFileBytes(from, "new");
  ASSERT_TRUE(platform::MoveFileReplacing(platform::NativePathFromNarrow(from), platform::NativePathFromNarrow(to)));
  EXPECT_EQ(ReadFileBytes(to), "new");
  EXPECT_FALSE(fs::exists(from));

  // Into a free name as well.
  WriteFileBytes(from, "again");
  const std::string other = dir_.file("other.csv");
  ASSERT_TRUE(platform::MoveFileReplacing(from, other));
  EXPECT_EQ(ReadFileBytes(other), "again");
}

TEST_F(FolderTest, MoveWithoutSourceFailsAndKeepsTheTarget) {
  const std::string to = dir_.file("history.csv");
  WriteFileBytes(to, "old");
  EXPECT_FALSE(platform::MoveFileReplacing(dir_.file("missing.tmp"), to));
  EXPECT_EQ(ReadFileBytes(to), "old");
}

#ifdef _WIN32
constexpr char16_t kSystemLibrary[] = u"kernel32.dll";
constexpr char kSystemSymbol[] = "GetTickCount";
#else
constexpr char16_t kSystemLibrary[] = u"libc.so.6";
constexpr char kSystemSymbol[] = "strlen";
#endif

TEST(SharedLibraryTest, FindsEntryPointsByName) {
  void* library = platform::LoadSharedLibrary(kSystemLibrary);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(platform::FindSymbol(library, kSystemSymbol), nullptr);
  EXPECT_EQ(platform::FindSymbol(library, "NoSuchEntryPoint"), nullptr);
}

TEST(SharedLibraryTest, MissingLibraryIsNull) {
  TempDir dir;
  EXPECT_EQ(platform::LoadSharedLibrary(Wide((dir.path() / "webview.dll").u8string())), nullptr);
  EXPECT_EQ(platform::FindSymbol(nullptr, kSystemSymbol), nullptr);
}

TEST(HostNameTest, ReadWithoutAnyoneElseStartingTheSocketLibrary) {
  // Nothing in this program starts the socket library on Windows: the
  // platform layer has to.
  const std::string name = platform::HostName();
  EXPECT_FALSE(name.empty());
  EXPECT_LT(name.size(), 64u);
  EXPECT_EQ(name.find('\0'), std::string::npos);
  EXPECT_EQ(platform::HostName(), name);
}

TEST(CodePageTest, UnknownCodePageGivesEmptyText) {
  EXPECT_EQ(platform::WideToCodePage(12345, u"abc"), "");
  EXPECT_EQ(platform::WideToCodePage(platform::kAnsiCodePage, u"中国"), "\xD6\xD0\xB9\xFA");
  EXPECT_EQ(platform::NarrowToWide("\xD6\xD0\xB9\xFA"), u"中国");
}

TEST(DebuggerOutputTest, LinesArriveAsWritten) {
  OutputCapture capture;
  platform::WriteDebuggerLine(u"Read Source  练习.html\r\n");
  platform::WriteDebuggerLine(u"OnLoadUrlBegin  file:///C:/a/source/tools.html\r\n");
  EXPECT_EQ(capture.err(),
            "Read Source  练习.html\r\nOnLoadUrlBegin  file:///C:/a/source/tools.html\r\n");
  EXPECT_EQ(capture.out(), "");
}

TEST(MessageBoxTest, GoesThroughTheReplaceableEntry) {
  static std::u16string seenText, seenCaption;
  static int calls = 0;
  const platform::UiServices saved = platform::Ui();
  platform::Ui().showMessageBox = [](const std::u16string& text, const std::u16string& caption) {
    seenText = text;
    seenCaption = caption;
    ++calls;
  };
  platform::ShowMessageBox(u"程序目录下缺少webview.dll", u"错误");
  platform::Ui() = saved;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenText, u"程序目录下缺少webview.dll");
  EXPECT_EQ(seenCaption, u"错误");
}

}  // namespace
}  // namespace vorlix
