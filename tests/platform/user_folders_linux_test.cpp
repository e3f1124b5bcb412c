// Where the Linux program keeps what it writes: the user database's file
// for an installed copy and for a portable folder that can or cannot be
// written, the XDG base folders,
// the single-instance lock without a runtime folder, and the journal check
// of the diagnostic streams.
#include "platform/user_folders_linux.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/utf.h"
#include "tests/support/file_system_faults.h"
#include "tests/support/temp_dir.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFileBytes;

// Sets environment variables for one test and puts back what was there.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

std::u16string Wide(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

enum class Database { None, Writable, Unwritable };

struct DataFileCase {
  const char* label;
  bool installed;  // the package's mark in the program folder
  bool readOnly;   // the program folder mounted read-only
  Database database;
  const char* dataHome;  // XDG_DATA_HOME; "@" for a folder of the test, nullptr unset
  const char* expected;  // "program", "xdg" ($XDG_DATA_HOME/vorlix), "home" (~/.local/share/vorlix), "no-such"
  const char* reason;    // how the reason starts; empty in the program folder
  friend void PrintTo(const DataFileCase& c, std::ostream* os) { *os << c.label; }
};

const char kInstalled[] = "installed by the package";
const char kFolderReadOnly[] = "the program folder cannot be written";
const char kFileReadOnly[] = "the program folder's userdata.db cannot be written by this user";

class UserDataFileTest : public testing::TestWithParam<DataFileCase> {};

TEST_P(UserDataFileTest, InstalledInTheUsersOwnPortableBesideTheProgramWhileItCanBeWritten) {
  const DataFileCase& c = GetParam();
  TempDir dir;
  const fs::path program = dir.path() / "program";
  // A home whose name is GBK bytes, not UTF-8 ("中文"): its bytes are kept.
  const fs::path home = dir.path() / "\xd6\xd0\xce\xc4";
  const fs::path xdg = dir.path() / "xdg";
  fs::create_directories(program);
  fs::create_directories(home);
  if (c.installed) WriteFileBytes((program / platform::kInstalledMark).string(), "");
  if (c.database != Database::None) WriteFileBytes((program / "userdata.db").string(), "the user's");
  std::unique_ptr<test::ImmutableFile> unwritable;
  if (c.database == Database::Unwritable) {
    unwritable = std::make_unique<test::ImmutableFile>((program / "userdata.db").string());
    if (!unwritable->failure().empty()) GTEST_SKIP() << unwritable->failure();
  }
  ScopedEnvironment environment;
  environment.Set("HOME", home.string());
  const std::string dataHome = c.dataHome && std::string(c.dataHome) == "@" ? xdg.string() : c.dataHome ? c.dataHome : "";
  environment.Set("XDG_DATA_HOME", c.dataHome ? std::optional<std::string>(dataHome) : std::nullopt);
  std::unique_ptr<test::ReadOnlyFolder> readOnly;
  if (c.readOnly) {
    readOnly = std::make_unique<test::ReadOnlyFolder>(program);
    if (!readOnly->failure().empty()) GTEST_SKIP() << readOnly->failure();
  }

  const platform::UserDataFile file = platform::UserDataFileFor(Wide(program), "userdata.db");

  const std::map<std::string, fs::path> expected{
      {"program", fs::path()},
      {"xdg", xdg / "vorlix"},
      {"home", home / ".local/share/vorlix"},
      {"no-such", "/proc/self/no-such/vorlix"}};
  const fs::path folder = expected.at(c.expected);
  EXPECT_EQ(file.path, folder.empty() ? "" : (folder / "userdata.db").string());
  EXPECT_EQ(file.reason.rfind(c.reason, 0), 0u) << file.reason;
  EXPECT_EQ(file.reason.empty(), std::string(c.reason).empty()) << file.reason;
  // Only a portable folder's history that went elsewhere is the page's to tell.
  const std::string reason = c.reason;
  EXPECT_EQ(file.moved, reason == kFileReadOnly ? "file" : reason == kFolderReadOnly ? "folder" : "");
  if (!folder.empty() && std::string(c.expected) != "no-such") {
    // Made for the user alone; nothing is copied there.
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(folder));
  }
  EXPECT_EQ(fs::exists(program / "userdata.db"), c.database != Database::None) << "the program folder changed";
}


INSTANTIATE_TEST_SUITE_P(
    Layouts, UserDataFileTest,
    testing::Values(
        DataFileCase{"writable program folder", false, false, Database::None, "@", "program", ""},
        DataFileCase{"writable, with a database", false, false, Database::Writable, "@", "program", ""},
        DataFileCase{"writable, its database not", false, false, Database::Unwritable, "@", "xdg", kFileReadOnly},
        DataFileCase{"read-only with a database of its own", false, true, Database::Writable, "@", "xdg",
                     kFileReadOnly},
        DataFileCase{"read-only with a database, no data folder can be made", false, true, Database::Writable,
                     "/proc/self/no-such", "program", ""},
        DataFileCase{"read-only, XDG_DATA_HOME set", false, true, Database::None, "@", "xdg", kFolderReadOnly},
        DataFileCase{"read-only, XDG_DATA_HOME unset", false, true, Database::None, nullptr, "home", kFolderReadOnly},
        DataFileCase{"read-only, XDG_DATA_HOME empty", false, true, Database::None, "", "home", kFolderReadOnly},
        DataFileCase{"read-only, XDG_DATA_HOME relative", false, true, Database::None, "relative/data", "home",
                     kFolderReadOnly},
        DataFileCase{"read-only, no data folder can be made", false, true, Database::None, "/proc/self/no-such",
                     "program", ""},
        // Root can write the installed folder; it is still not the place.
        DataFileCase{"installed, folder writable", true, false, Database::None, nullptr, "home", kInstalled},
        DataFileCase{"installed, XDG_DATA_HOME set", true, false, Database::None, "@", "xdg", kInstalled},
        DataFileCase{"installed, a database left in its folder", true, false, Database::Writable, "@", "xdg",
                     kInstalled},
        DataFileCase{"installed, read-only", true, true, Database::None, "@", "xdg", kInstalled},
        // The file that cannot be made is named, and its open fails: never
        // the program folder.
        DataFileCase{"installed, no data folder can be made", true, false, Database::None, "/proc/self/no-such",
                     "no-such", kInstalled}));

TEST(XdgBaseFolderTest, HomeFromTheAccountWhenTheVariableIsNoPath) {
  ScopedEnvironment environment;
  environment.Set("XDG_CACHE_HOME", std::nullopt);
  environment.Set("HOME", std::nullopt);
  const std::string fromAccount = platform::XdgBaseFolder("XDG_CACHE_HOME", "/.cache");
  ASSERT_FALSE(fromAccount.empty());
  EXPECT_EQ(fromAccount.front(), '/');
  EXPECT_EQ(fromAccount.substr(fromAccount.size() - 7), "/.cache");
  environment.Set("HOME", "not/absolute");
  EXPECT_EQ(platform::XdgBaseFolder("XDG_CACHE_HOME", "/.cache"), fromAccount);
  environment.Set("XDG_CACHE_HOME", "/somewhere/cache");
  EXPECT_EQ(platform::XdgBaseFolder("XDG_CACHE_HOME", "/.cache"), "/somewhere/cache");
}

// What a start as root with another user's folders in its environment
// (`sudo -E`, a kept HOME) keeps and puts right, before anything is made.
struct OwnFolderCase {
  const char* label;
  const char* variable;
  const char* value;     // "@other": a folder of another user's; "@other/below": not made yet, inside it;
                         // "@own/below": not made yet, in a folder of this user's; "@sticky/below": in a sticky one
  const char* becomes;   // "@account": this user's home from the account database; nullptr: unset; "@kept"
  friend void PrintTo(const OwnFolderCase& c, std::ostream* os) { *os << c.label; }
};

class KeepToOwnFoldersTest : public testing::TestWithParam<OwnFolderCase> {};

TEST_P(KeepToOwnFoldersTest, AnotherUsersFolderIsNeverTaken) {
  const OwnFolderCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "making a folder of another user's needs root";
  TempDir dir;
  const fs::path other = dir.path() / "other";
  const fs::path sticky = dir.path() / "sticky";
  fs::create_directories(other);
  fs::create_directories(sticky);
  ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(sticky.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  std::string value = c.value;
  for (const auto& [mark, folder] : {std::pair<std::string, fs::path>{"@other", other}, {"@own", dir.path()},
                                     {"@sticky", sticky}}) {
    if (value.rfind(mark, 0) == 0) value = folder.string() + value.substr(mark.size());
  }
  ScopedEnvironment environment;
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "XDG_RUNTIME_DIR"}) {
    environment.Set(name, std::nullopt);
  }
  environment.Set(c.variable, value);
  environment.Set("HOME", std::string(c.variable) == "HOME" ? value : dir.path().string());

  const std::vector<std::string> lines = platform::KeepToOwnFolders();

  const char* now = std::getenv(c.variable);
  const std::string becomes = c.becomes ? c.becomes : "";
  if (becomes == "@kept") {
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, value);
    EXPECT_TRUE(lines.empty());
    return;
  }
  if (becomes == "@account") {
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, std::string(account->pw_dir));
  } else {
    EXPECT_EQ(now, nullptr) << now;
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(std::string(c.variable) + ": ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(value + " belongs to another user"), std::string::npos) << lines[0];
  // What the data file and the engine's folders are then built from.
  const std::string base = platform::XdgBaseFolder("XDG_DATA_HOME", "/.local/share");
  EXPECT_NE(base.rfind(other.string(), 0), 0u) << base;
}

INSTANTIATE_TEST_SUITE_P(
    Variables, KeepToOwnFoldersTest,
    testing::Values(OwnFolderCase{"HOME another user's", "HOME", "@other", "@account"},
                    OwnFolderCase{"HOME inside another user's, not made yet", "HOME", "@other/below", "@account"},
                    OwnFolderCase{"HOME of this user's, not made yet", "HOME", "@own/below", "@kept"},
                    OwnFolderCase{"XDG_DATA_HOME another user's", "XDG_DATA_HOME", "@other/.local/share", nullptr},
                    OwnFolderCase{"XDG_CACHE_HOME another user's", "XDG_CACHE_HOME", "@other", nullptr},
                    OwnFolderCase{"XDG_CONFIG_HOME another user's", "XDG_CONFIG_HOME", "@other", nullptr},
                    OwnFolderCase{"XDG_RUNTIME_DIR another user's", "XDG_RUNTIME_DIR", "@other", nullptr},
                    OwnFolderCase{"XDG_DATA_HOME in a sticky folder", "XDG_DATA_HOME", "@sticky/mine", "@kept"},
                    OwnFolderCase{"a sticky folder itself, another user's", "XDG_RUNTIME_DIR", "@sticky", nullptr}));

TEST(MakeFoldersTest, MakesParentsAndRefusesAFileInTheWay) {
  TempDir dir;
  EXPECT_TRUE(platform::MakeFolders(dir.file("a/b/c")));
  EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
  EXPECT_TRUE(platform::MakeFolders(dir.file("a/b/c")));  // already there
  WriteFileBytes(dir.file("file"), "x");
  EXPECT_FALSE(platform::MakeFolders(dir.file("file")));
  EXPECT_FALSE(platform::MakeFolders(dir.file("file/below")));
  EXPECT_FALSE(platform::MakeFolders(""));
}

TEST(SingleInstanceFallbackTest, WithoutARuntimeFolderAPrivateOneInTmp) {
  std::random_device random;
  const std::u16string name = u"vorlix-test-" + platform::Utf8ToUtf16(std::to_string(random()));
  ScopedEnvironment environment;
  for (const std::optional<std::string>& runtime : {std::optional<std::string>(), std::optional<std::string>("relative")}) {
    environment.Set("XDG_RUNTIME_DIR", runtime);
    const std::u16string each = name + (runtime ? u"-relative" : u"-unset");
    EXPECT_EQ(platform::AcquireSingleInstance(each), platform::InstanceGuard::First);
    EXPECT_EQ(platform::AcquireSingleInstance(each), platform::InstanceGuard::AlreadyRunning);
  }
  const fs::path folder = "/tmp/vorlix-" + std::to_string(geteuid());
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 077, 0u) << "others may enter the lock's folder";
  const std::string lock = platform::Utf16ToUtf8(name) + "-unset-" + std::to_string(geteuid()) + ".lock";
  EXPECT_TRUE(fs::exists(folder / lock));
  fs::remove(folder / lock);
  fs::remove(folder / (platform::Utf16ToUtf8(name) + "-relative-" + std::to_string(geteuid()) + ".lock"));
}

// What JOURNAL_STREAM names, against the descriptor looked at.
struct JournalCase {
  const char* label;
  const char* named;  // "@": the socket's own "device:inode"; "@other": another socket's
  bool journal;
  friend void PrintTo(const JournalCase& c, std::ostream* os) { *os << c.label; }
};

class JournalStreamTest : public testing::TestWithParam<JournalCase> {};

std::string StreamId(int fd) {
  struct stat info {};
  fstat(fd, &info);
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

TEST_P(JournalStreamTest, OnlyTheNamedStreamIsTheJournal) {
  const JournalCase& c = GetParam();
  int pair[2];
  int other[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
  ScopedEnvironment environment;
  std::optional<std::string> named;
  if (c.named) {
    const std::string spelled = c.named;
    named = spelled == "@"          ? StreamId(pair[1])
            : spelled == "@other"    ? StreamId(other[1])
            : spelled == "@trailing" ? StreamId(pair[1]) + " "
                                     : spelled;
  }
  environment.Set("JOURNAL_STREAM", named);
  EXPECT_EQ(platform::IsJournalStream(pair[1]), c.journal);
  EXPECT_FALSE(platform::IsJournalStream(-1));
  for (int fd : {pair[0], pair[1], other[0], other[1]}) close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, JournalStreamTest,
    testing::Values(JournalCase{"its own device and inode", "@", true},
                    JournalCase{"another stream's", "@other", false},
                    JournalCase{"unset", nullptr, false},
                    JournalCase{"empty", "", false},
                    JournalCase{"no inode", "12", false},
                    JournalCase{"trailing text", "@trailing", false},
                    JournalCase{"a sign", "-1:5", false}));

}  // namespace
}  // namespace vorlix
