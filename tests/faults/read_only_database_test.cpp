// A user database the system will not let us write: its folder mounted
// read-only, the file marked immutable, or (for a user other than root,
// who passes every permission test) without write permission. Writes fail
// with their failure values, reads go on where SQLite can, and the file
// keeps every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "platform/utf.h"
#include "tests/bridge/script_fixture.h"
#include "tests/support/file_system_faults.h"
#include "tests/faults/same_bytes.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

using test::Bool;
using test::Int;
using test::ReadFileBytes;
using test::SameBytes;
using test::ScriptValue;
using test::Str;

const char16_t kRows[] = u"[{\"id\":1,\"typedesc\":\"first\"},{\"id\":2,\"typedesc\":\"second\"}]";

class ReadOnlyDatabase : public test::ScriptFunctionTest {
 protected:
  void SetUp() override {
    ScriptFunctionTest::SetUp();
    userDb.execCommand("insert into records(typedesc) values('first'), ('second')");
  }

  ScriptValue Rows() { return CallCaptured("jsTableQuery", {u"records", u"id,typedesc", u"", u"id"}); }

  // The calls that write, each refused with its failure value and `error`
  // (without the prefix) in lastDbError; the file keeps its bytes.
  void ExpectEveryWriteRefused(const std::string& error) {
    const std::string before = ReadFileBytes(dbPath());
    struct Write {
      const char* name;
      std::vector<std::u16string> args;
      const char* prefix;
    };
    const Write writes[] = {
        {"jsTableInsert", {u"records", u"{\"typedesc\":\"third\"}"}, "insert database error:"},
        {"jsTableUpdate", {u"configs", u"{\"diy_len\":20}"}, "update database error:"},
        {"jsTableDelete", {u"records"}, "execQuery database error:"},
    };
    for (const Write& write : writes) {
      lastDbError.clear();
      EXPECT_EQ(CallCaptured(write.name, write.args), Bool(false)) << write.name;
      EXPECT_EQ(lastDbError, write.prefix + error) << write.name;
    }
    EXPECT_TRUE(SameBytes(ReadFileBytes(dbPath()), before)) << "the file was changed";
  }
};

struct ReadOnlyWay {
  const char* label;
  std::unique_ptr<test::FileSystemChange> (*make)(const fs::path& folder, const std::string& dbPath);
  friend void PrintTo(const ReadOnlyWay& w, std::ostream* os) { *os << w.label; }
};

class ReadOnlyBeforeTheStart : public ReadOnlyDatabase, public testing::WithParamInterface<ReadOnlyWay> {
 protected:
  // Closes the connection, makes the file read-only and enters the folder
  // again (a mount over it is only seen by paths looked up afresh).
  bool MakeReadOnly() {
    userDb.close();
    change_ = GetParam().make(dir_.path(), dbPath());
    if (!change_->failure().empty()) return false;
    cwd_.emplace(dir_.path());
    return true;
  }

  std::unique_ptr<test::FileSystemChange> change_;
  std::optional<test::ScopedCurrentDir> cwd_;
};

const char kReadOnly[] = "SQLITE_READONLY[8]: attempt to write a readonly database";

// The start writes the account name into configs, so it stops at once.
TEST_P(ReadOnlyBeforeTheStart, StopsTheStartAndKeepsTheFile) {
  const std::string before = ReadFileBytes(dbPath());
  if (!MakeReadOnly()) GTEST_SKIP() << "cannot make the file read-only here: " << change_->failure();
  std::string out;
  const bool opened = OpenCaptured("someone else", &out);
  EXPECT_FALSE(opened);
  EXPECT_EQ(lastDbError, std::string("open database error:") + kReadOnly);
  EXPECT_EQ(out, "ERROR:" + lastDbError + "\n");
  userDb.close();
  EXPECT_TRUE(SameBytes(ReadFileBytes(dbPath()), before));
  EXPECT_TRUE(OtherFiles().empty()) << "a journal was left";
}

// A connection on a file that was read-only when it was opened: SQLite
// opens it for reading only, so reads go on and every write is refused.
TEST_P(ReadOnlyBeforeTheStart, TableFunctionsReadButRefuseEveryWrite) {
  if (!MakeReadOnly()) GTEST_SKIP() << "cannot make the file read-only here: " << change_->failure();
  userDb.open(dbFileName.c_str(), dbPassphrase.c_str());
  ExpectEveryWriteRefused(kReadOnly);

  EXPECT_EQ(Rows(), Str(kRows));
  EXPECT_EQ(CallCaptured("jsTableCount", {u"records"}), Int(2));
  EXPECT_EQ(CallCaptured("jsTableGetOne", {u"configs", u"user_name,diy_len"}),
            Str(u"{\"diy_len\":12,\"user_name\":\"tester\"}"));
  // The export goes elsewhere: the history is still there to read.
  test::TempDir elsewhere;
  EXPECT_EQ(CallCaptured("exportCsv", {platform::Utf8ToUtf16(elsewhere.file("history.csv"))}), Bool(true));
  const std::string exported = ReadFileBytes(elsewhere.file("history.csv"));
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 3) << exported;
  EXPECT_NE(exported.find(",second,"), std::string::npos) << exported;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReadOnlyBeforeTheStart,
    testing::Values(ReadOnlyWay{"ImmutableFile",
                                [](const fs::path&, const std::string& db) -> std::unique_ptr<test::FileSystemChange> {
                                  return std::make_unique<test::ImmutableFile>(db);
                                }},
                    ReadOnlyWay{"NoWritePermission",
                                [](const fs::path&, const std::string& db) -> std::unique_ptr<test::FileSystemChange> {
                                  return std::make_unique<test::NoWritePermission>(db);
                                }},
                    ReadOnlyWay{"ReadOnlyMount",
                                [](const fs::path& folder, const std::string&)
                                    -> std::unique_ptr<test::FileSystemChange> {
                                  return std::make_unique<test::ReadOnlyFolder>(folder);
                                }}),
    [](const testing::TestParamInfo<ReadOnlyWay>& param) { return param.param.label; });

// The file turns immutable while the connection is open (a disk that
// stops taking writes under a running program). The write fails in the
// middle of its transaction and leaves a journal SQLite can no longer roll
// back, so from then on it refuses reads as well rather than show pages it
// cannot vouch for. Nothing is lost: once the file can be written again the
// rollback is done and the rows are those from before.
TEST_F(ReadOnlyDatabase, TurningImmutableWhileOpenFailsEveryCallAndLosesNothing) {
  auto immutable = std::make_unique<test::ImmutableFile>(dbPath());
  if (!immutable->failure().empty()) GTEST_SKIP() << "no immutable files here: " << immutable->failure();
  const std::string before = ReadFileBytes(dbPath());
  EXPECT_EQ(CallCaptured("jsTableInsert", {u"records", u"{\"typedesc\":\"third\"}"}), Bool(false));
  EXPECT_EQ(lastDbError, "insert database error:SQLITE_IOERR[10]: disk I/O error");
  EXPECT_EQ(Rows(), Str(u"[]"));
  EXPECT_EQ(lastDbError, "execQuery database error:SQLITE_IOERR[10]: disk I/O error");
  EXPECT_EQ(CallCaptured("jsTableCount", {u"records"}), Int(-1));
  EXPECT_EQ(CallCaptured("exportCsv", {platform::Utf8ToUtf16(dir_.file("history.csv"))}), Bool(false));
  EXPECT_FALSE(fs::exists(dir_.file("history.csv")));
  EXPECT_TRUE(SameBytes(ReadFileBytes(dbPath()), before));

  immutable.reset();
  EXPECT_EQ(Rows(), Str(kRows)) << "the half-done insert survived or a row was lost";
  EXPECT_EQ(CallCaptured("jsTableInsert", {u"records", u"{\"typedesc\":\"third\"}"}), Bool(true));
  EXPECT_EQ(CallCaptured("jsTableCount", {u"records"}), Int(3));
}

}  // namespace
}  // namespace vorlix
