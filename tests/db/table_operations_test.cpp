// The six table operations on a real user database: statement texts and
// their log lines, value mapping both ways, and every failure path.
#include "db/table_operations.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "bridge/json_text.h"
#include "bridge/text_conversion.h"
#include "tests/db/db_fixture.h"
#include "tests/db/reference_row_text.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

using test::OutputCapture;
using test::StoredText;

class TableOperationsTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenUserDatabaseAs("tester")); }

  static Json::Value Row(const std::string& json) {
    Json::Value row;
    EXPECT_TRUE(ParseJsonText(json, row)) << json;
    return row;
  }

  // Leaves nothing open on the connection: a later close would refuse.
  static void ExpectNoOpenStatement() {
    userDb.close();
    EXPECT_FALSE(userDb.isOpen());
    userDb.open(dbFileName.c_str(), dbPassphrase.c_str());
  }
};

TEST_F(TableOperationsTest, QueryOfEmptyTableIsLiteralEmptyArray) {
  OutputCapture capture;
  EXPECT_EQ(TableQuery("records", "*", "", ""), "[]");
  EXPECT_EQ(capture.out(), "TableQuery: SELECT * FROM records\n");
}

TEST_F(TableOperationsTest, QueryRowsAreObjectsWithMembersInNameOrder) {
  userDb.execCommand("insert into records(errstr, speed, totalsec) values('12', 30.5, 60), ('3', 40, 61)");
  OutputCapture capture;
  const std::string text = TableQuery("records", "totalsec, speed, errstr, id", "id > 0", "id");
  EXPECT_EQ(text, R"([{"errstr":"12","id":1,"speed":30.5,"totalsec":60},)"
                  R"({"errstr":"3","id":2,"speed":40.0,"totalsec":61}])");
  EXPECT_EQ(capture.out(), "TableQuery: SELECT totalsec, speed, errstr, id FROM records WHERE id > 0 ORDER BY id\n"
                           "JSON==>" + text + "\n");
}

TEST_F(TableOperationsTest, OrderTextMayCarryALimit) {
  for (int i = 0; i < 7; ++i) userDb.execCommand("insert into records(category) values(1)");
  OutputCapture capture;
  EXPECT_EQ(TableQuery("records", "id", "", "id DESC LIMIT 5"),
            R"([{"id":7},{"id":6},{"id":5},{"id":4},{"id":3}])");
}

TEST_F(TableOperationsTest, QueryReadsEveryStorageType) {
  userDb.execCommand(
      "create table t(a, b, c, d, e);"
      "insert into t values(4294967301, 2.0, 'x', x'41420043', NULL)");
  OutputCapture capture;
  // 2^32 + 5 is read as a 32-bit integer; a blob up to its zero byte; NULL as "".
  EXPECT_EQ(TableQuery("t", "*", "", ""), R"([{"a":5,"b":2.0,"c":"x","d":"AB","e":""}])");
  // A later column of the same name replaces the earlier one.
  EXPECT_EQ(TableQuery("t", "a AS v, c AS v", "", ""), R"([{"v":"x"}])");
}

TEST_F(TableOperationsTest, OneColumnCanHoldIntegersAndReals) {
  TableInsert("records", Row(R"({"totalsec":2.5,"speed":100})"));
  TableInsert("records", Row(R"({"totalsec":3,"speed":12.3})"));
  OutputCapture capture;
  // REAL affinity keeps 100 as 100.0; a non-whole number in an INTEGER column stays real.
  EXPECT_EQ(TableQuery("records", "speed, totalsec", "", "id"),
            R"([{"speed":100.0,"totalsec":2.5},{"speed":12.3,"totalsec":3}])");
}

// The rows' text is written straight from the query; it must stay byte for
// byte what the JSON library made of one Json::Value per row.
TEST_F(TableOperationsTest, RowTextIsWhatTheJsonLibraryWrote) {
  std::string everyByte = "cast(x'";  // 0x01 to 0xFF: each escape, 0x7F, code-page bytes
  for (int byte = 1; byte < 256; ++byte) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", byte);
    everyByte += hex;
  }
  everyByte += "' as text)";
  const std::vector<std::string> values = {
      "0", "-1", "2147483647", "-2147483648", "2147483648", "4294967301", "9223372036854775807",
      "-9223372036854775808", "0.0", "-0.0", "0.1", "100.0", "1e16", "123456789.0", "1234567.0", "2.5e-7",
      "1e-300", "4.9e-324", "1.7976931348623157e308", "999999.5", "0.0001", "0.00001", "1234565.0", "9e999",
      "-9e999", "-123.456789", "''", "'plain'",
      "'\"q\" \\ / </'", "char(8,9,10,12,13,27,31,127)", everyByte, "cast(x'CAFDD7D6C1B7CFB0' as text)",
      "cast(x'610062' as text)", "'a'||char(0)||'b'", "x''", "x'00'", "x'41420043'", "zeroblob(2)",
      "x'FF22'", "NULL"};
  userDb.execCommand("create table odd(a, b, c)");
  // Every column holds every storage type over the rows.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string row = values[i] + "," + values[(i + 7) % values.size()] + "," +
                            values[(i + 20) % values.size()];
    userDb.execCommand(("insert into odd values(" + row + ")").c_str());
  }
  const char* const selects[] = {
      "*",
      "a AS v, b AS v, c AS v",  // the last column of a repeated name wins
      "c AS v, a AS w, b AS v",
      // Unsigned byte order, a prefix first, names with escapes.
      "a AS \"ab\", b AS \"a\x80\", c AS \"a\", a AS \"\", b AS \"t\tn\", c AS \"q\"\"\\\", a AS \"B\"",
      "a, typeof(a), b + 0, length(c), c || ''",
      "1e999 AS inf, -1e999 AS ninf, 0.0 / 0 AS nan, -0.0 AS nz",
  };
  for (const char* fields : selects) {
    for (const char* where : {"", "rowid % 3 = 1", "0"}) {
      const std::string sql =
          std::string("SELECT ") + fields + " FROM odd" + (*where ? std::string(" WHERE ") + where : "");
      std::string all;
      std::string first;
      {
        OutputCapture quiet;
        all = test::ReferenceRowText(sql + " ORDER BY rowid", false);
        first = test::ReferenceRowText(sql, true);
      }
      EXPECT_EQ(all == "[]", *where == '0') << sql;
      OutputCapture capture;
      EXPECT_EQ(TableQuery("odd", fields, where, "rowid"), all) << sql;
      EXPECT_EQ(TableGetOne("odd", fields, where), first) << sql;
      const auto line = [](const std::string& text, const char* none) {
        return text == none ? std::string() : "JSON==>" + text + "\n";
      };
      EXPECT_EQ(capture.out(), "TableQuery: " + sql + " ORDER BY rowid\n" + line(all, "[]") + "TableGetOne: " + sql +
                                   "\n" + line(first, "{}"))
          << sql;
    }
  }
}

TEST_F(TableOperationsTest, GetOneReadsOnlyTheFirstRow) {
  OutputCapture capture;
  EXPECT_EQ(TableGetOne("records", "*", ""), "{}");
  userDb.execCommand("insert into records(errstr) values('a'), ('b')");
  EXPECT_EQ(TableGetOne("records", "errstr", "id >= 1"), R"({"errstr":"a"})");
  EXPECT_NE(capture.out().find("TableGetOne: SELECT errstr FROM records WHERE id >= 1\n"), std::string::npos);
}

TEST_F(TableOperationsTest, AggregateOverNoRowsIsEmptyText) {
  OutputCapture capture;
  EXPECT_EQ(TableGetOne("records", "sum(errnum) AS s, count(*) AS n", ""), R"({"n":0,"s":""})");
}

TEST_F(TableOperationsTest, EmptyConfigsGivesEmptyObject) {
  userDb.execCommand("delete from configs");
  OutputCapture capture;
  EXPECT_EQ(TableGetOne("configs", "*", ""), "{}");
}

TEST_F(TableOperationsTest, CountAndDelete) {
  OutputCapture capture;
  EXPECT_EQ(TableCount("records", ""), 0);
  userDb.execCommand("insert into records(category) values(1), (2), (2)");
  EXPECT_EQ(TableCount("records", "category=2"), 2);
  EXPECT_TRUE(TableDelete("records", "category=1"));
  EXPECT_TRUE(TableDelete("records", "category=99"));  // ran, changed nothing
  EXPECT_EQ(TableCount("records", ""), 2);
  EXPECT_TRUE(TableDelete("records", ""));
  EXPECT_EQ(TableCount("records", ""), 0);
  EXPECT_NE(capture.out().find("TableCount: SELECT count(*) FROM records WHERE category=2\n"), std::string::npos);
  EXPECT_NE(capture.out().find("TableDelete: DELETE FROM records WHERE category=1\n"), std::string::npos);
  EXPECT_NE(capture.out().find("TableDelete: DELETE FROM records\n"), std::string::npos);
}

TEST_F(TableOperationsTest, InsertBindsMembersInNameOrder) {
  OutputCapture capture;
  ASSERT_TRUE(TableInsert("records", Row(R"({"speed":12.3,"category":2,"errstr":"1231"})")));
  EXPECT_EQ(capture.out(), "SQL: INSERT INTO records(category,errstr,speed) VALUES (?,?,?)\n");
  SQLite3Query row = userDb.execQuery("select category, errstr, speed, typeof(category) from records");
  EXPECT_EQ(row.intValue(0), 2);
  EXPECT_STREQ(row.textValue(1), "1231");
  // Reals pass through single precision.
  EXPECT_EQ(row.realValue(2, 0), 12.300000190734863);
  EXPECT_STREQ(row.textValue(3), "integer");
}

// The key table as the page uses it: a run's key rows inserted one by one,
// the recent window of record ids, and the per-key sums
// weighted by how recent each run is, in one aggregate select.
TEST_F(TableOperationsTest, KeyTableTakesTheRowsAndTheWeightedSelect) {
  for (const char* row : {R"({"record_id":3,"keyname":"5","count":4,"errnum":1,"timed":4,"totalms":1200,"typed":"6"})",
                          R"({"record_id":3,"keyname":"Enter","count":2,"timed":2,"totalms":900})",
                          R"({"record_id":7,"keyname":"5","count":10,"errnum":0,"timed":9,"totalms":2700})",
                          R"({"record_id":9,"keyname":"#1","count":30,"errnum":2,"totalms":5000})"}) {
    ASSERT_TRUE(TableInsert("keystats", Row(row))) << row;
  }
  EXPECT_EQ(TableQuery("keystats", "DISTINCT record_id", "", "record_id DESC LIMIT 2"),
            R"([{"record_id":9},{"record_id":7}])");
  EXPECT_EQ(TableGetOne("keystats",
                        "sum(CASE WHEN keyname='5' THEN count END) AS r,"
                        "sum(CASE WHEN keyname='5' THEN (record_id-3+21)*count END) AS c,"
                        "sum(CASE WHEN keyname='5' THEN (record_id-3+21)*totalms END) AS t,"
                        "sum(CASE WHEN keyname='Enter' THEN (record_id-3+21)*errnum END) AS e",
                        "record_id>=3"),
            // 4 + 10 wanted; 21*4 + 25*10; 21*1200 + 25*2700; Enter's errnum defaults to 0.
            R"({"c":334,"e":0,"r":14,"t":92700})");
  EXPECT_EQ(StoredText("select typed||'|'||extra from keystats where keyname='Enter'"), "|0");
}

TEST_F(TableOperationsTest, RealsAreNarrowedToSinglePrecision) {
  const std::pair<const char*, double> cases[] = {
      {"0.1", 0.10000000149011612}, {"12.3", 12.300000190734863}, {"-2.5", -2.5},
      {"1e300", HUGE_VAL},          {"-1e300", -HUGE_VAL},
      // The top of the range: FLT_MAX itself, its usual printed form, the
      // last double below the halfway point to 2^128 (rounds down), the
      // halfway point (a tie, to the even 2^128: infinity) and above.
      {"3.4028234663852886e38", FLT_MAX}, {"3.4028235e38", FLT_MAX}, {"-3.4028235e38", -FLT_MAX},
      {"3.4028235677973362e38", FLT_MAX}, {"-3.4028235677973362e38", -FLT_MAX},
      {"3.4028235677973366e38", HUGE_VAL}, {"-3.4028235677973366e38", -HUGE_VAL},
      {"3.5e38", HUGE_VAL},
      // Below the smallest subnormal float half of it rounds to zero.
      {"1e-46", 0.0}};
  for (const auto& c : cases) {
    userDb.execCommand("delete from records");
    ASSERT_TRUE(TableInsert("records", Row(std::string(R"({"rate":)") + c.first + "}"))) << c.first;
    SQLite3Query row = userDb.execQuery("select rate from records");
    EXPECT_EQ(row.realValue(0, 0), c.second) << c.first;
  }
}

TEST_F(TableOperationsTest, BooleansAndNullAreStoredAsText) {
  ASSERT_TRUE(TableInsert("records", Row(R"({"errstr":true,"typedesc":null,"category":false})")));
  EXPECT_EQ(StoredText("select errstr||'/'||category||'/'||typeof(typedesc) from records"), "true/false/text");
  EXPECT_EQ(userDb.execInt("select count(*) from records where typedesc is null"), 0);
}

TEST_F(TableOperationsTest, ChineseTextIsStoredAsGbkBytesAndReadBack) {
  const std::string text = NarrowFromUtf8("数字小键盘练习");
  Json::Value row(Json::objectValue);
  row["typedesc"] = text;
  ASSERT_TRUE(TableInsert("records", row));
  EXPECT_EQ(StoredText("select hex(typedesc) from records"), "CAFDD7D6D0A1BCFCC5CCC1B7CFB0");
  OutputCapture capture;
  Json::Value back;
  ASSERT_TRUE(ParseJsonText(TableQuery("records", "typedesc", "", ""), back));
  EXPECT_EQ(back[0]["typedesc"].asString(), text);
}

TEST_F(TableOperationsTest, IntegerRangeEdges) {
  ASSERT_TRUE(TableInsert("records", Row(R"({"totalnum":2147483647,"errnum":-2147483648})")));
  EXPECT_EQ(StoredText("select totalnum||','||errnum from records"), "2147483647,-2147483648");
}

TEST_F(TableOperationsTest, UpdateWithoutWhereChangesEveryRow) {
  userDb.execCommand("insert into configs(user_name, diy_len) values('second', 3)");
  OutputCapture capture;
  ASSERT_TRUE(TableUpdate("configs", Row(R"({"piaoname":"x","diy_len":16})"), ""));
  EXPECT_EQ(StoredText("select group_concat(diy_len||piaoname) from configs"), "16x,16x");
  EXPECT_TRUE(TableUpdate("configs", Row(R"({"diy_len":8})"), "1=0"));
  EXPECT_EQ(StoredText("select group_concat(diy_len) from configs"), "16,16");
  EXPECT_EQ(capture.out(),
            "SQL: UPDATE configs SET diy_len=?,piaoname=?\n"
            "SQL: UPDATE configs SET diy_len=? WHERE 1=0\n");
}

struct FailureCase {
  const char* label;
  std::function<bool()> run;
  std::string error;  // lastDbError, whole or as a prefix ending in "..."
};

class TableFailures : public TableOperationsTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(TableFailures, RecordTheErrorReturnFalseAndKeepTheData) {
  userDb.execCommand("insert into records(errstr) values('kept')");
  OutputCapture capture;
  EXPECT_FALSE(GetParam().run());
  std::string expected = GetParam().error;
  if (expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0) {
    expected.resize(expected.size() - 3);
    EXPECT_EQ(LastDatabaseError().substr(0, expected.size()), expected);
  } else {
    EXPECT_EQ(LastDatabaseError(), expected);
  }
  EXPECT_NE(capture.out().find("ERROR:" + LastDatabaseError() + "\n"), std::string::npos) << capture.out();
  EXPECT_EQ(StoredText("select group_concat(errstr) from records"), "kept");
  ExpectNoOpenStatement();
}

Json::Value Parsed(const char* json) {
  Json::Value v;
  EXPECT_TRUE(ParseJsonText(json, v)) << json;
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TableFailures,
    testing::Values(
        FailureCase{"QueryMissingTable", [] { return TableQuery("nothing", "*", "", "") != "[]"; },
                    "execQuery database error:SQLITE_ERROR[1]: no such table: nothing"},
        FailureCase{"GetOneBadColumn", [] { return TableGetOne("records", "nope", "") != "{}"; },
                    "execQuery database error:SQLITE_ERROR[1]: no such column: nope"},
        FailureCase{"CountMissingTable", [] { return TableCount("nothing", "") != -1; },
                    "execQuery database error:SQLITE_ERROR[1]: no such table: nothing"},
        FailureCase{"DeleteSyntax", [] { return TableDelete("records", "where where"); },
                    "execQuery database error:SQLITE_ERROR[1]: near \"where\": syntax error"},
        FailureCase{"InsertUnknownColumn", [] { return TableInsert("records", Parsed(R"({"nope":1})")); },
                    "insert database error:SQLITE_ERROR[1]: table records has no column named nope"},
        FailureCase{"InsertEmptyRow", [] { return TableInsert("records", Parsed("{}")); },
                    "insert database error:SQLITE_ERROR[1]: near \")\": syntax error"},
        FailureCase{"InsertNullRow", [] { return TableInsert("records", Json::Value()); },
                    "insert database error:SQLITE_ERROR[1]: near \")\": syntax error"},
        FailureCase{"UpdateEmptyRow", [] { return TableUpdate("records", Parsed("{}"), ""); },
                    "update database error:SQLITE_ERROR[1]: ..."},
        FailureCase{"InsertArrayMember", [] { return TableInsert("records", Parsed(R"({"errstr":[1]})")); },
                    "insert database error:CPPSQLITE_ERROR[1000]: member \"errstr\" is an array or object..."},
        FailureCase{"UpdateObjectMember",
                    [] { return TableUpdate("records", Parsed(R"({"category":1,"errstr":{}})"), ""); },
                    "update database error:CPPSQLITE_ERROR[1000]: member \"errstr\" is an array or object..."},
        FailureCase{"IntegerAboveRange", [] { return TableInsert("records", Parsed(R"({"errnum":2147483648})")); },
                    "insert database error:CPPSQLITE_ERROR[1000]: member \"errnum\" is an integer outside..."},
        FailureCase{"IntegerBelowRange",
                    [] { return TableUpdate("records", Parsed(R"({"errnum":-2147483649})"), ""); },
                    "update database error:CPPSQLITE_ERROR[1000]: member \"errnum\" is an integer outside..."},
        FailureCase{"Unsigned64", [] { return TableInsert("records", Parsed(R"({"errnum":18446744073709551615})")); },
                    "insert database error:CPPSQLITE_ERROR[1000]: member \"errnum\" is an integer outside..."},
        FailureCase{"RowIsArray", [] { return TableInsert("records", Parsed("[1,2]")); },
                    "insert database error:CPPSQLITE_ERROR[1000]: the row is not a JSON object"},
        FailureCase{"RowIsText", [] { return TableUpdate("records", Parsed(R"("errstr")"), ""); },
                    "update database error:CPPSQLITE_ERROR[1000]: the row is not a JSON object"},
        FailureCase{"RowIsNumber", [] { return TableInsert("records", Parsed("7")); },
                    "insert database error:CPPSQLITE_ERROR[1000]: the row is not a JSON object"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.label; });

}  // namespace
}  // namespace vorlix
