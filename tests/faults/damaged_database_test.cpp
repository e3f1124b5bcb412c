// Cut-short and overwritten user databases, before the start and while the
// connection is open: the start refuses what it cannot read, the script
// functions answer with their failure values, nothing tries to repair the
// file, and the process goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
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

// A history of many pages, and where its pages lie.
class HistoryFile : public ScriptFunctionTest {
 protected:
  void SetUp() override {
    ScriptFunctionTest::SetUp();
    // Enough history for many pages: the damage can miss the start.
    userDb.execCommand(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO records(date_time, category, score, typedesc, totalnum, errstr) "
        "SELECT '2021-01-03 10:00:00', i % 3 + 1, i * 37 % 101, 'drill number ' || i, i, '1231' FROM n");
    layout_.pageSize = static_cast<std::size_t>(userDb.execInt("PRAGMA page_size"));
    layout_.configsPage =
        static_cast<std::size_t>(userDb.execInt("select rootpage from sqlite_master where name='configs'"));
    for (SQLite3Query q = userDb.execQuery(kRecordsPagesSelect); !q.atEnd(); q.next()) {
      const auto page = static_cast<std::size_t>(q.intValue(0));
      if (layout_.recordsPage == 0) {
        layout_.recordsPage = page;
      } else {
        layout_.recordsIndexPages.push_back(page);
      }
    }
    layout_.pages = fs::file_size(dbPath()) / layout_.pageSize;
    ASSERT_GE(layout_.pages, 8u);
  }

  DatabaseLayout layout_;
};

class DamagedDatabase : public HistoryFile, public testing::WithParamInterface<Damage> {
 protected:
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
};

using DamageThatStopsTheStart = DamagedDatabase;

TEST_P(DamageThatStopsTheStart, IsReportedAndTheFileKeptAsItIs) {
  userDb.close();
  Damage();
  const std::string before = ReadFileBytes(dbPath());
  std::string out;
  const bool opened = OpenCaptured("tester", &out);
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
  // What a page reads: the rows, their count, one kind's.
  EXPECT_EQ(CallCaptured("jsTableQuery", {u"records", u"id"}), Str(u"[]"));
  EXPECT_EQ(lastDbError, std::string("execQuery database error:") + kMalformed);
  EXPECT_EQ(CallCaptured("jsTableCount", {u"records"}), Int(-1));
  EXPECT_EQ(CallCaptured("jsTableCount", {u"records", u"category=1"}), Int(-1));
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

// Bytes flipped in the table's own page or in the pages of its indexes,
// met by what a page reads of records. The table's damage fails every such
// read, whichever select it is; an index's damage fails none of them,
// since no select without the page's own words meets an index of records.
struct PageDamage {
  const char* label;
  bool table;  // else every index of records
};

void PrintTo(const PageDamage& damage, std::ostream* os) { *os << damage.label; }

class DamagedRecordsPages : public HistoryFile, public testing::WithParamInterface<PageDamage> {};

TEST_P(DamagedRecordsPages, AnswerAsThePageReadsThem) {
  struct Read {
    const char* name;
    std::vector<std::u16string> args;
    ScriptValue failure;
  };
  const Read reads[] = {
      {"jsTableCount", {u"records"}, Int(-1)},
      {"jsTableCount", {u"records", u"category=1"}, Int(-1)},
      {"jsTableQuery", {u"records", u"id"}, Str(u"[]")},
      {"jsTableQuery", {u"records", u"id,score", u"category=1"}, Str(u"[]")},
      {"jsTableGetOne", {u"records", u"max(score)", u"category=1"}, Str(u"{}")},
  };
  std::vector<ScriptValue> whole;
  for (const Read& read : reads) whole.push_back(CallCaptured(read.name, read.args));
  ASSERT_EQ(whole[0], Int(300));
  ASSERT_FALSE(layout_.recordsIndexPages.empty()) << "records has no index";
  userDb.close();
  if (GetParam().table) {
    FlipInPage(dbPath(), layout_.pageSize, layout_.recordsPage);
  } else {
    for (std::size_t page : layout_.recordsIndexPages) FlipInPage(dbPath(), layout_.pageSize, page);
  }
  ASSERT_TRUE(OpenUserDatabaseAs("tester")) << lastDbError;

  for (std::size_t i = 0; i < std::size(reads); ++i) {
    lastDbError.clear();
    const ScriptValue answer = CallCaptured(reads[i].name, reads[i].args);
    if (GetParam().table) {
      EXPECT_EQ(answer, reads[i].failure) << reads[i].name << " " << i;
      EXPECT_EQ(lastDbError, std::string("execQuery database error:") + kMalformed) << reads[i].name << " " << i;
    } else {
      EXPECT_EQ(answer, whole[i]) << reads[i].name << " " << i;
      EXPECT_EQ(lastDbError, "") << reads[i].name << " " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, DamagedRecordsPages,
                         testing::Values(PageDamage{"TablePage", true}, PageDamage{"IndexPages", false}),
                         [](const testing::TestParamInfo<PageDamage>& p) { return std::string(p.param.label); });

// A former index of the edition before, damaged: the start cannot drop it,
// opens the file all the same (the account name written), and keeps that
// index.
TEST_F(HistoryFile, DamagedFormerIndexIsKeptAndTheStartGoesOn) {
  userDb.execCommand("CREATE INDEX records_date_time ON records(date_time)");
  const auto page =
      static_cast<std::size_t>(userDb.execInt("select rootpage from sqlite_master where name='records_date_time'"));
  userDb.close();
  FlipInPage(dbPath(), layout_.pageSize, page);
  ASSERT_TRUE(OpenUserDatabaseAs("tester")) << lastDbError;
  EXPECT_EQ(userDb.execInt("select count(*) from sqlite_master where name='records_date_time'"), 1);
  EXPECT_EQ(StoredText("select user_name from configs"), "tester");
}

}  // namespace
}  // namespace vorlix::test
