// Several inserts and deletes in one transaction: a run with its child rows
// all or none, deletions across tables all or none, and no outside text
// reaching the statement as SQL.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "bridge/json_text.h"
#include "db/table_operations.h"
#include "tests/db/db_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

using test::OutputCapture;
using test::StoredText;

Json::Value Steps(const std::string& json) {
  Json::Value steps;
  EXPECT_TRUE(ParseJsonText(json, steps)) << json;
  return steps;
}

// What the three run tables hold, one text per table.
std::string Tables() {
  return StoredText("select ifnull(group_concat(id||':'||typedesc),'') from records") + " / " +
         StoredText("select ifnull(group_concat(record_id||keyname||count),'') from keystats") + " / " +
         StoredText("select ifnull(group_concat(record_id||':'||answer),'') from questions");
}

class TableBatchTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenUserDatabaseAs("tester")); }

  // Two runs already stored: 1 with two key rows and a question, 2 with one key row.
  void StoreTwoRuns() {
    userDb.execCommand(
        "insert into records(typedesc) values('a'),('b');"
        "insert into keystats(record_id,keyname,count) values(1,'1',3),(1,'2',4),(2,'5',6);"
        "insert into questions(record_id,answer) values(1,'9.50')");
  }
};

const char* const kRun =
    R"([{"insert":"records","row":{"typedesc":"c","speed":12.3}},)"
    R"({"insert":"keystats","row":{"keyname":"1","count":3},"parent":"record_id"},)"
    R"({"insert":"keystats","row":{"keyname":"2","count":4},"parent":"record_id"},)"
    R"({"insert":"questions","row":{"answer":"1.00"},"parent":"record_id"}])";

TEST_F(TableBatchTest, RunAndItsChildRowsTakeTheNewId) {
  StoreTwoRuns();
  userDb.execCommand("delete from records where id=2");  // ids are not reused
  OutputCapture capture;
  EXPECT_EQ(TableBatch(Steps(kRun)), 3);
  EXPECT_EQ(Tables(), "1:a,3:c / 113,124,256,313,324 / 1:9.50,3:1.00");
  // Values are bound as every insert binds them; each statement is prepared once.
  EXPECT_EQ(StoredText("select speed from records where id=3"), "12.3000001907349");
  EXPECT_EQ(capture.out(),
            "SQL: INSERT INTO records(speed,typedesc) VALUES (?,?)\n"
            "SQL: INSERT INTO keystats(count,keyname,record_id) VALUES (?,?,?)\n"
            "SQL: INSERT INTO questions(answer,record_id) VALUES (?,?)\n");
  EXPECT_EQ(lastDbError, "");
}

// The parent column replaces a value the row gave it.
TEST_F(TableBatchTest, ParentColumnOverridesTheRowsOwnValue) {
  EXPECT_EQ(TableBatch(Steps(R"([{"insert":"records","row":{"typedesc":"x"}},)"
                             R"({"insert":"keystats","row":{"keyname":"7","record_id":99},"parent":"record_id"}])")),
            1);
  EXPECT_EQ(StoredText("select group_concat(record_id) from keystats"), "1");
}

TEST_F(TableBatchTest, DeletesMatchBoundValuesOrEveryRow) {
  StoreTwoRuns();
  userDb.execCommand("insert into records(typedesc) values('o''brien')");
  OutputCapture capture;
  EXPECT_EQ(TableBatch(Steps(R"([{"delete":"records","match":{"id":1}},)"
                             R"({"delete":"keystats","match":{"record_id":1}},)"
                             R"({"delete":"questions","match":{"record_id":1}},)"
                             R"({"delete":"records","match":{"typedesc":"o'brien","id":3}}])")),
            0);
  EXPECT_EQ(Tables(), "2:b / 256 / ");
  EXPECT_EQ(capture.out(),
            "SQL: DELETE FROM records WHERE id=?\n"
            "SQL: DELETE FROM keystats WHERE record_id=?\n"
            "SQL: DELETE FROM questions WHERE record_id=?\n"
            "SQL: DELETE FROM records WHERE id=? AND typedesc=?\n");

  EXPECT_EQ(TableBatch(Steps(R"([{"delete":"records"},{"delete":"keystats"},{"delete":"questions"}])")), 0);
  EXPECT_EQ(Tables(), " /  / ");
}

// A step that fails after others ran takes them all back: a key row the
// table cannot hold, a table missing between a run's deletions.
TEST_F(TableBatchTest, AFailingStepLeavesNothingOfTheBatch) {
  StoreTwoRuns();
  const std::string before = Tables();
  const char* const failing[] = {
      R"([{"insert":"records","row":{"typedesc":"c"}},)"
      R"({"insert":"keystats","row":{"keyname":"1"},"parent":"record_id"},)"
      R"({"insert":"keystats","row":{"nosuchcolumn":"1"},"parent":"record_id"}])",
      R"([{"insert":"records","row":{"typedesc":"c"}},)"
      R"({"insert":"keystats","row":{"count":1},"parent":"record_id"}])",  // keyname NOT NULL
      R"([{"delete":"records","match":{"id":1}},{"delete":"keystats","match":{"record_id":1}},)"
      R"({"delete":"nosuchtable","match":{"record_id":1}}])",
      R"([{"delete":"records"},{"delete":"keystats","match":{"nosuchcolumn":1}}])",
  };
  for (const char* steps : failing) {
    SCOPED_TRACE(steps);
    OutputCapture capture;
    EXPECT_EQ(TableBatch(Steps(steps)), -1);
    EXPECT_EQ(Tables(), before);
    EXPECT_EQ(lastDbError.rfind("batch database error:SQLITE_", 0), 0u) << lastDbError;
    EXPECT_NE(capture.out().find("ERROR:" + lastDbError + "\n"), std::string::npos);
  }
  // The connection is left with no transaction open: a later batch commits.
  EXPECT_EQ(TableBatch(Steps(kRun)), 3);
}

struct RefusalCase {
  const char* label;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }
  const char* steps;
};

class BatchRefusals : public test::ProgramFolderTest, public testing::WithParamInterface<RefusalCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenUserDatabaseAs("tester")); }
};

// Refused before any statement runs: nothing written, no SQL line, the
// layer's own error in lastDbError.
TEST_P(BatchRefusals, AreTheLayersErrorAndWriteNothing) {
  userDb.execCommand("insert into records(typedesc) values('kept')");
  OutputCapture capture;
  EXPECT_EQ(TableBatch(Steps(GetParam().steps)), -1);
  EXPECT_EQ(lastDbError.rfind("batch database error:CPPSQLITE_ERROR[1000]: ", 0), 0u) << lastDbError;
  EXPECT_EQ(capture.out().find("SQL: "), std::string::npos) << capture.out();
  EXPECT_EQ(StoredText("select group_concat(typedesc) from records"), "kept");
  EXPECT_EQ(StoredText("select count(*) from sqlite_master where name='configs'"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchRefusals,
    testing::Values(
        RefusalCase{"NotAList", R"({"insert":"records","row":{"typedesc":"x"}})"},
        RefusalCase{"EmptyList", "[]"},
        RefusalCase{"StepNotAnObject", R"(["records"])"},
        RefusalCase{"StepBothInsertAndDelete", R"([{"insert":"records","delete":"records"}])"},
        RefusalCase{"StepNeither", R"([{"update":"records","row":{"typedesc":"x"}}])"},
        RefusalCase{"TableWithSql", R"([{"delete":"records; drop table configs"}])"},
        RefusalCase{"TableQuoted", R"([{"insert":"\"records\"","row":{"typedesc":"x"}}])"},
        RefusalCase{"TableNotText", R"([{"delete":5}])"},
        RefusalCase{"TableStartingWithDigit", R"([{"delete":"1records"}])"},
        RefusalCase{"ColumnWithSql", R"([{"insert":"records","row":{"typedesc) select 1 --":"x"}}])"},
        RefusalCase{"MatchColumnWithSql", R"([{"delete":"records","match":{"1=1 or id":1}}])"},
        RefusalCase{"ParentWithSql", R"([{"insert":"records","row":{"typedesc":"x"}},)"
                                     R"({"insert":"keystats","row":{"keyname":"1"},"parent":"record_id=0,x"}])"},
        RefusalCase{"ChildBeforeAnyInsert", R"([{"insert":"keystats","row":{"keyname":"1"},"parent":"record_id"}])"},
        RefusalCase{"RowWithoutColumns", R"([{"insert":"records","row":{}}])"},
        RefusalCase{"RowNotAnObject", R"([{"insert":"records","row":[1,2]}])"},
        RefusalCase{"MatchValueAList", R"([{"delete":"records","match":{"id":[1]}}])"},
        RefusalCase{"ValueOutside32Bits", R"([{"insert":"records","row":{"totalnum":4294967296}}])"}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return param.param.label; });

}  // namespace
}  // namespace vorlix
