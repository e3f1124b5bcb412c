// Cut-short and overwritten user databases, before the start and while the
// connection is open: the start refuses what it cannot read, the script
// functions answer with their failure values, nothing tries to repair the
// file, and the process goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/utf.h"
#include "tests/bridge/script_fixture.h"
#include "tests/faults/damaged_files.h"
#include "tests/faults/same_bytes.h"
#include "tests/support/stdout_capture.h"

namespace vorlix::test {

namespace {

namespace fs = std::filesystem;

class DamagedDatabase : public ScriptFunctionTest, public testing::WithParamInterface<Damage> {
 protected:
  void SetUp() override {
    ScriptFunctionTest::SetUp();
    // Enough history for many pages: the damage can miss the start.
    userDb.execCommand(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO records(date_time, typedesc, totalnum, errstr) "
        "SELECT '2021-01-03 10:00:00', 'drill number ' || i, i, '1231' FROM n");
    layout_.pageSize = static_cast<std::size_t>(userDb.execInt("PRAGMA page_size"));
    layout_.configsPage =
        static_cast<std::size_t>(userDb.execInt("select rootpage from sqlite_master where name='configs'"));
    layout_.pages = fs::file_size(dbPath()) / layout_.pageSize;
    ASSERT_GE(layout_.pages, 8u);
  }

  void Damage() { GetParam().apply(dbPath(), layout_); }

  // The file from `page` (counted from 1) to its end.
  std::string From(const std::string& bytes, std::size_t page) const {
    return bytes.substr(std::min(bytes.size(), (page - 1) * layout_.pageSize));
  }

  // Every script function that reads or writes records or configs: each
  // gives its failure value with `error` after its prefix.
  void ExpectEveryCallFails(const std::string& error) {
    struct Failing {
      const char* name;
      std::vector<std::u16string> args;
      ScriptValue failure;
      const char* prefix;
    };
    const std::string target = dir_.file("history.csv");
    const Failing calls[] = {
        {"jsTableQuery", {u"records", u"*"}, Str(u"[]"), "execQuery database error:"},
        {"jsTableGetOne", {u"records", u"*"}, Str(u"{}"), "execQuery database error:"},
        {"jsTableCount", {u"records"}, Int(-1), "execQuery database error:"},
        {"getNumErrCount", {}, Str(u"{}"), "execQuery database error:"},
        {"getConfig", {}, Str(u"{}"), "execQuery database error:"},
        {"jsTableInsert", {u"records", u"{\"typedesc\":\"new\"}"}, Bool(false), "insert database error:"},
        {"jsTableUpdate", {u"configs", u"{\"diy_len\":20}"}, Bool(false), "update database error:"},
        {"jsTableDelete", {u"records", u"id > 100"}, Bool(false), "execQuery database error:"},
        {"exportCsv", {platform::Utf8ToUtf16(target)}, Bool(false), "execQuery error:"},
    };
    for (const Failing& call : calls) {
      lastDbError.clear();
      EXPECT_EQ(CallCaptured(call.name, call.args), call.failure) << call.name;
      EXPECT_EQ(lastDbError, call.prefix + error) << call.name;
    }
    EXPECT_FALSE(fs::exists(target));
  }

  DatabaseLayout layout_;
};

using DamageThatStopsTheStart = DamagedDatabase;

TEST_P(DamageThatStopsTheStart, IsReportedAndTheFileKeptAsItIs) {
  userDb.close();
  Damage();
  const std::string before = ReadFileBytes(dbPath());
  bool opened = true;
  std::string out;
  {
    OutputCapture capture;
    opened = OpenUserDatabaseAs("tester");
    out = capture.out();
  }
  EXPECT_FALSE(opened);
  EXPECT_EQ(lastDbError, std::string("open database error:") + GetParam().startError);
  EXPECT_EQ(out, "ERROR:" + lastDbError + "\n");
  EXPECT_NO_THROW(userDb.close());
  EXPECT_TRUE(SameBytes(ReadFileBytes(dbPath()), before)) << "the start changed a file it could not read";
  EXPECT_TRUE(OtherFiles().empty()) << "a journal or other file was left";
}

INSTANTIATE_TEST_SUITE_P(Damages, DamageThatStopsTheStart,
                         testing::ValuesIn(DamagesTheStartSees(true)), DamageName);

// Damage the start does not read: the program starts, and the history
// reads meet it later. The start writes only the account name: every page
// but the first and configs' keeps its bytes, the damaged one included.
using DamageTheStartMisses = DamagedDatabase;

TEST_P(DamageTheStartMisses, ShowsInTheHistoryReadsAndIsNotRepaired) {
  userDb.close();
  Damage();
  const std::string before = ReadFileBytes(dbPath());
  ASSERT_TRUE(OpenUserDatabaseAs("tester")) << lastDbError;

  EXPECT_EQ(CallCaptured("getConfig"), Str(u"{\"backgroud\":0,\"backgroud_switch\":10,\"definenums\":\"\",\"diy_len\":12,"
                                   u"\"piaoname\":\"中国人民银行\",\"user_bgimg\":\"\",\"user_name\":\"tester\"}"));
  // Columns no index holds: id and typedesc alone are answered from an index.
  EXPECT_EQ(CallCaptured("jsTableQuery", {u"records", u"id,errstr"}), Str(u"[]"));
  EXPECT_EQ(lastDbError, std::string("execQuery database error:") + kMalformed);
  // A condition on a column no index holds reads the rows: count(*) alone,
  // or on typedesc, is answered from an index of records, whose pages the
  // damage missed.
  EXPECT_EQ(CallCaptured("jsTableCount", {u"records", u"errstr<>''"}), Int(-1));
  EXPECT_EQ(CallCaptured("getNumErrCount"), Str(u"{}"));
  const std::string target = dir_.file("history.csv");
  EXPECT_EQ(CallCaptured("exportCsv", {platform::Utf8ToUtf16(target)}), Bool(false));
  EXPECT_EQ(lastDbError, std::string("execQuery error:") + kMalformed);
  EXPECT_FALSE(fs::exists(target)) << "a partial export was left";

  userDb.close();
  ASSERT_EQ(layout_.configsPage, 2u) << "the pages the start writes are not the first two";
  EXPECT_TRUE(SameBytes(From(ReadFileBytes(dbPath()), 3), From(before, 3)));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamageTheStartMisses,
                         testing::ValuesIn(DamagesTheStartSees(false)), DamageName);

// The file is damaged under an open connection (another program, a failing
// disk). Every call meets the damage, answers with its failure value, and
// writes nothing more into the file.
using DamageWhileOpen = DamagedDatabase;

TEST_P(DamageWhileOpen, FailsEveryCallAndWritesNothing) {
  Damage();
  const std::string damaged = ReadFileBytes(dbPath());
  ExpectEveryCallFails(GetParam().openError);
  EXPECT_TRUE(SameBytes(ReadFileBytes(dbPath()), damaged));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamageWhileOpen,
                         testing::ValuesIn(DamagesAnOpenConnectionSees()), DamageName);

}  // namespace
}  // namespace vorlix::test
