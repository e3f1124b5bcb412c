// The seven table functions against a real user database: statements built
// from their arguments, Chinese text both ways, rows that are not JSON, and
// the database's failures as the script sees them.
#include <gtest/gtest.h>

#include <ostream>

#include "bridge/json_text.h"
#include "bridge/text_conversion.h"
#include "app/shell_state.h"
#include "db/user_database.h"
#include "platform/platform.h"
#include "tests/bridge/script_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

using test::Narrow;
using test::Bool;
using test::Int;
using test::OutputCapture;
using test::ScriptValue;
using test::StoredText;
using test::Str;

class TableFunctionsTest : public test::ScriptFunctionTest {
 protected:
  static int Rows(const char* table) { return userDb.execInt((std::string("select count(*) from ") + table).c_str()); }

  // What the reader reports for a text it refuses.
  static std::string ReaderReport(const std::string& text) {
    OutputCapture capture;
    Json::Value ignored;
    EXPECT_FALSE(ParseJsonText(text, ignored));
    return capture.out();
  }
};

TEST_F(TableFunctionsTest, ChineseTextIsStoredAsGbkAndReadBackUnchanged) {
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableInsert", {u"records", u"{\"typedesc\":\"数字练习\",\"errstr\":\"12\"}"}), Bool(true));
  EXPECT_EQ(Call("jsTableQuery", {u"records", u"typedesc,errstr"}),
            Str(u"[{\"errstr\":\"12\",\"typedesc\":\"数字练习\"}]"));
  EXPECT_EQ(StoredText("select hex(typedesc) from records"), "CAFDD7D6C1B7CFB0");
}

TEST_F(TableFunctionsTest, WhereTextReachesTheStatementInTheAnsiCodePage) {
  userDb.execCommand(("insert into records(typedesc) values('" + Narrow("数字练习") + "')").c_str());
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableQuery", {u"records", u"id", u"typedesc='数字练习'"}), Str(u"[{\"id\":1}]"));
  EXPECT_EQ(Call("jsTableCount", {u"records", u"typedesc='数字练习'"}), Int(1));
  EXPECT_EQ(capture.out(), "TableQuery: SELECT id FROM records WHERE typedesc='" + Narrow("数字练习") +
                               "'\nJSON==>[{\"id\":1}]\n" + "TableCount: SELECT count(*) FROM records WHERE typedesc='" +
                               Narrow("数字练习") + "'\n");
}

TEST_F(TableFunctionsTest, KeyTextsAreTheEnginesNarrowTextByteForByte) {
  OutputCapture capture;
  Call("jsTableGetOne", {u"configs", u"'中' AS k"});
  // UTF-8, not GBK: keys are not converted.
  EXPECT_EQ(capture.out().rfind("TableGetOne: SELECT '\xE4\xB8\xAD' AS k FROM configs\n", 0), 0u) << capture.out();
}

struct QueryCase {
  const char* label;
  friend void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.label; }
  std::vector<std::u16string> args;
  std::string line;
};

class QueryStatements : public TableFunctionsTest, public testing::WithParamInterface<QueryCase> {};

TEST_P(QueryStatements, OptionalPartsOnlyWhenPassedAndNotEmpty) {
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableQuery", GetParam().args), Str(u"[]"));
  EXPECT_EQ(capture.out(), GetParam().line + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, QueryStatements,
    testing::Values(QueryCase{"TwoArguments", {u"records", u"id"}, "TableQuery: SELECT id FROM records"},
                    QueryCase{"EmptyWhere", {u"records", u"id", u""}, "TableQuery: SELECT id FROM records"},
                    QueryCase{"EmptyWhereAndOrder", {u"records", u"id", u"", u""}, "TableQuery: SELECT id FROM records"},
                    QueryCase{"Where", {u"records", u"id", u"id>0"}, "TableQuery: SELECT id FROM records WHERE id>0"},
                    QueryCase{"OrderAlone",
                              {u"records", u"id", u"", u"id DESC"},
                              "TableQuery: SELECT id FROM records ORDER BY id DESC"},
                    QueryCase{"WhereAndOrder",
                              {u"records", u"id", u"id>0", u"id DESC"},
                              "TableQuery: SELECT id FROM records WHERE id>0 ORDER BY id DESC"}),
    [](const testing::TestParamInfo<QueryCase>& param) { return param.param.label; });

TEST_F(TableFunctionsTest, QueryRowsAndGetOneRow) {
  userDb.execCommand("insert into records(category, speed) values(1, 2.5), (2, 3)");
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableQuery", {u"records", u"category,speed", u"", u"id DESC"}),
            Str(u"[{\"category\":2,\"speed\":3.0},{\"category\":1,\"speed\":2.5}]"));
  EXPECT_EQ(Call("jsTableGetOne", {u"records", u"category", u"id=2"}), Str(u"{\"category\":2}"));
  EXPECT_EQ(Call("jsTableGetOne", {u"records", u"category"}), Str(u"{\"category\":1}"));
}

TEST_F(TableFunctionsTest, NoMatchingRowAndDatabaseErrorGiveTheSameTexts) {
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableQuery", {u"records", u"id", u"id=99"}), Str(u"[]"));
  EXPECT_EQ(Call("jsTableGetOne", {u"records", u"id", u"id=99"}), Str(u"{}"));
  EXPECT_EQ(Call("jsTableQuery", {u"nosuch", u"id"}), Str(u"[]"));
  EXPECT_EQ(Call("jsTableGetOne", {u"nosuch", u"id"}), Str(u"{}"));
  EXPECT_EQ(Call("jsTableCount", {u"nosuch"}), Int(-1));
  EXPECT_EQ(Call("jsTableInsert", {u"nosuch", u"{\"a\":1}"}), Bool(false));
  EXPECT_EQ(Call("jsTableUpdate", {u"nosuch", u"{\"a\":1}"}), Bool(false));
  EXPECT_EQ(Call("jsTableDelete", {u"nosuch"}), Bool(false));
  EXPECT_EQ(lastDbError, "execQuery database error:SQLITE_ERROR[1]: no such table: nosuch");
}

TEST_F(TableFunctionsTest, CountAllOrMatching) {
  userDb.execCommand("insert into records(category) values(1), (1), (2)");
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableCount", {u"records"}), Int(3));
  EXPECT_EQ(Call("jsTableCount", {u"records", u""}), Int(3));
  EXPECT_EQ(Call("jsTableCount", {u"records", u"category=1"}), Int(2));
}

TEST_F(TableFunctionsTest, UpdateEveryRowOrTheMatchingOnes) {
  userDb.execCommand("insert into records(category) values(1), (2), (3)");
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableUpdate", {u"records", u"{\"errnum\":5}"}), Bool(true));
  EXPECT_EQ(userDb.execInt("select count(*) from records where errnum=5"), 3);
  EXPECT_EQ(Call("jsTableUpdate", {u"records", u"{\"errnum\":7,\"typedesc\":\"改\"}", u"category>=2"}), Bool(true));
  EXPECT_EQ(userDb.execInt("select count(*) from records where errnum=7"), 2);
  EXPECT_EQ(StoredText("select hex(typedesc) from records where id=3"), "B8C4");
}

TEST_F(TableFunctionsTest, DeleteEveryRowOrTheMatchingOnes) {
  userDb.execCommand("insert into records(category) values(1), (2), (3)");
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableDelete", {u"records", u"category=2"}), Bool(true));
  EXPECT_EQ(Rows("records"), 2);
  EXPECT_EQ(Call("jsTableDelete", {u"records"}), Bool(true));
  EXPECT_EQ(Rows("records"), 0);
}

// A write the page makes to its settings (where the interface's language
// is) is told to the shell, which shows its title in that language; writes
// to other tables, and refused ones, are not.
TEST_F(TableFunctionsTest, WritesToTheSettingsAreToldToTheShell) {
  static int told;
  told = 0;
  SettingsWritten = [] { ++told; };
  using ScriptValueKind = decltype(Int(0).kind);
  OutputCapture capture;
  const struct {
    const char* name;
    std::vector<std::u16string> args;
    bool result;
    int told;
  } kCalls[] = {
      {"jsTableInsert", {u"settings", u"{\"name\":\"lang\",\"value\":\"en\"}"}, true, 1},
      {"jsTableUpdate", {u"Settings", u"{\"value\":\"zh\"}", u"name='lang'"}, true, 2},
      {"jsTableDelete", {u"settings", u"name='lang'"}, true, 3},
      {"jsTableInsert", {u"records", u"{\"category\":1}"}, true, 3},
      {"jsTableInsert", {u"settings", u"{\"nosuch\":1}"}, false, 3},
      {"jsTableQuery", {u"settings", u"*"}, true, 3},
      {"jsTableBatch", {u"[{\"delete\":\"settings\",\"match\":{\"name\":\"lang\"}},"
                        u"{\"insert\":\"settings\",\"row\":{\"name\":\"lang\",\"value\":\"en\"}}]"}, true, 4},
      {"jsTableBatch", {u"[{\"insert\":\"records\",\"row\":{\"category\":1}}]"}, true, 4},
      {"jsTableBatch", {u"[{\"insert\":\"settings\",\"row\":{\"nosuch\":1}}]"}, false, 4},
  };
  int at = 0;
  for (const auto& call : kCalls) {
    const auto result = Call(call.name, call.args);
    if (std::string(call.name) == "jsTableBatch") {
      EXPECT_EQ(result.kind == ScriptValueKind::Number && result.number >= 0, call.result) << at;
    } else if (std::string(call.name) != "jsTableQuery") {
      EXPECT_EQ(result, Bool(call.result)) << at;
    }
    EXPECT_EQ(told, call.told) << at++;
  }
  SettingsWritten = nullptr;
}

struct BadRowCase {
  const char* label;
  friend void PrintTo(const BadRowCase& c, std::ostream* os) { *os << c.label; }
  const char* name;
  std::u16string row;
};

class RowsThatAreNotJson : public TableFunctionsTest, public testing::WithParamInterface<BadRowCase> {};

TEST_P(RowsThatAreNotJson, AreRefusedWithTwoLinesAndNoStatement) {
  const BadRowCase& c = GetParam();
  userDb.execCommand("insert into records(category) values(1)");
  const std::string narrow = WideToNarrow(c.row, platform::kAnsiCodePage);
  const std::string report = ReaderReport(narrow);
  OutputCapture capture;
  EXPECT_EQ(Call(c.name, {u"records", c.row, u"id=1"}), Bool(false));
  EXPECT_EQ(capture.out(), report + Narrow("json转换失败") + narrow + "\n");
  EXPECT_EQ(Rows("records"), 1);
  EXPECT_EQ(StoredText("select category from records"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RowsThatAreNotJson,
    testing::Values(BadRowCase{"InsertTruncated", "jsTableInsert", u"{\"category\":2"},
                    BadRowCase{"InsertSingleQuotes", "jsTableInsert", u"{'category':2}"},
                    BadRowCase{"InsertEmpty", "jsTableInsert", u""},
                    BadRowCase{"InsertChineseTruncated", "jsTableInsert", u"{\"typedesc\":\"数字"},
                    BadRowCase{"UpdateTruncated", "jsTableUpdate", u"{\"category\":2"},
                    BadRowCase{"UpdateEmpty", "jsTableUpdate", u""}),
    [](const testing::TestParamInfo<BadRowCase>& param) { return param.param.label; });

// The batch's text takes the free form (Chinese values in the ANSI code
// page) and its answer comes back as a number: the run's id, or -1 with
// nothing stored, a text that is no JSON included.
TEST_F(TableFunctionsTest, BatchAnswersTheRunsIdOrMinusOne) {
  {
    OutputCapture capture;
    EXPECT_EQ(Call("jsTableBatch", {u"[{\"insert\":\"records\",\"row\":{\"typedesc\":\"数字练习\"}},"
                                    u"{\"insert\":\"keystats\",\"row\":{\"keyname\":\"5\"},\"parent\":\"record_id\"}]"}),
              Int(1));
    EXPECT_EQ(Call("jsTableBatch", {u"[{\"delete\":\"records\"},{\"insert\":\"keystats\",\"row\":{\"x\":1}}]"}),
              Int(-1));
  }
  EXPECT_EQ(StoredText("select hex(typedesc) from records"), "CAFDD7D6C1B7CFB0");
  EXPECT_EQ(StoredText("select record_id||keyname from keystats"), "15");
  const std::string report = ReaderReport("[{\"delete\":");
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableBatch", {u"[{\"delete\":"}), Int(-1));
  EXPECT_EQ(capture.out(), report + Narrow("json转换失败") + "[{\"delete\":\n");
  EXPECT_EQ(Rows("records"), 1);
}

struct UnusableRowCase {
  const char* label;
  friend void PrintTo(const UnusableRowCase& c, std::ostream* os) { *os << c.label; }
  std::u16string row;
  const char* error;
};

class RowsThatParseButCannotBeStored : public TableFunctionsTest,
                                       public testing::WithParamInterface<UnusableRowCase> {};

// Passed on as parsed; the table operation refuses them on its own path.
TEST_P(RowsThatParseButCannotBeStored, AreFalseThroughTheTableOperation) {
  OutputCapture capture;
  EXPECT_EQ(Call("jsTableInsert", {u"records", GetParam().row}), Bool(false));
  EXPECT_EQ(Rows("records"), 0);
  EXPECT_EQ(lastDbError.rfind(GetParam().error, 0), 0u) << lastDbError;
  EXPECT_NE(capture.out().find("ERROR:" + lastDbError + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RowsThatParseButCannotBeStored,
    testing::Values(UnusableRowCase{"EmptyObject", u"{}", "insert database error:"},
                    UnusableRowCase{"Null", u"null", "insert database error:"},
                    UnusableRowCase{"Array", u"[1]", "insert database error:CPPSQLITE_ERROR[1000]: the row is not"},
                    UnusableRowCase{"Number", u"5", "insert database error:CPPSQLITE_ERROR[1000]: the row is not"},
                    UnusableRowCase{"String", u"\"row\"", "insert database error:CPPSQLITE_ERROR[1000]: the row is not"}),
    [](const testing::TestParamInfo<UnusableRowCase>& param) { return param.param.label; });


// Selects without an order text read records in the table's own order
// (rowid order) on every file the program meets: one it made, one of the
// edition whose start made indexes any select could meet, and its own file
// opened by an older program (a connection without this start). The runs
// are stored so that every column's order differs from the table's.
struct FileCase {
  const char* label;
  bool lastEditionsIndexes;  // made with that edition's indexes before this start
  bool olderProgram;         // read through a bare connection after this start
};

void PrintTo(const FileCase& file, std::ostream* os) { *os << file.label; }

class RowOrder : public TableFunctionsTest, public testing::WithParamInterface<FileCase> {
 protected:
  void SetUp() override {
    if (GetParam().lastEditionsIndexes) {
      // The tables as this start makes them, then that edition's indexes.
      ASSERT_TRUE(OpenUserDatabaseAs("tester"));
      userDb.execCommand(
          "CREATE INDEX records_date_time ON records(date_time);"
          "CREATE INDEX records_category_score ON records(category,score);"
          "CREATE INDEX records_kind_score ON records(category,typedesc,score)");
      Store();
      userDb.close();
    }
    TableFunctionsTest::SetUp();
    if (!GetParam().lastEditionsIndexes) Store();
    if (GetParam().olderProgram) {
      userDb.close();
      userDb.open(dbFileName.c_str(), dbPassphrase.c_str());
    }
  }

  static void Store() {
    userDb.execCommand(
        "INSERT INTO records(id,date_time,category,score,typedesc) VALUES"
        "(1,'2021-03-01 08:00:00',1,50,'b'),(2,'2021-01-01 08:00:00',1,10,'c'),"
        "(3,'2021-02-01 08:00:00',1,30,'a'),(4,'2020-12-01 08:00:00',2,20,'a')");
  }
};

TEST_P(RowOrder, IsTheTablesOwnWithoutAnOrderText) {
  struct Select {
    const char* fields;
    const char16_t* where;
  };
  const Select selects[] = {
      {"id,score", u"category=1"},
      {"id,score", u"category=1 and typedesc>''"},
      {"id,date_time", u"date_time>='2020-01-01'"},
      {"id", u""},
      {"id,typedesc", u"typedesc>''"},
  };
  for (const Select& s : selects) {
    const std::u16string fields = platform::Utf8ToUtf16(s.fields);
    // The rowid order, stated, is the answer of a select that states none.
    const ScriptValue inTableOrder = CallCaptured("jsTableQuery", {u"records", fields, s.where, u"rowid"});
    ASSERT_EQ(inTableOrder.kind, ScriptValue::Kind::String);
    ASSERT_GT(inTableOrder.text.size(), 2u) << s.fields;
    EXPECT_EQ(CallCaptured("jsTableQuery", {u"records", fields, s.where}), inTableOrder) << s.fields << " " << s.where;
    const ScriptValue first = CallCaptured("jsTableQuery", {u"records", fields, s.where, u"rowid LIMIT 1"});
    ASSERT_EQ(first.kind, ScriptValue::Kind::String);
    EXPECT_EQ(CallCaptured("jsTableGetOne", {u"records", fields, s.where}),
              Str(first.text.substr(1, first.text.size() - 2)))
        << s.fields << " " << s.where;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RowOrder,
                         testing::Values(FileCase{"MadeByThisProgram", false, false},
                                         FileCase{"WithTheLastEditionsIndexes", true, false},
                                         FileCase{"ThisProgramsFileInAnOlderProgram", false, true}),
                         [](const testing::TestParamInfo<FileCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace vorlix
