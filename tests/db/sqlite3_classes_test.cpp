// Tests of the database access classes against real SQLCipher files in a
// fresh temporary folder.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/sqlite3_db.h"
#include "db/sqlite3_exception.h"
#include "db/sqlite3_query.h"
#include "db/sqlite3_statement.h"
#include "tests/support/temp_dir.h"

namespace vorlix {
namespace {

using test::TempDir;

constexpr int kLayer = SQLite3Exception::kLayerError;
const std::string kNotOpen = "CPPSQLITE_ERROR[1000]: Database not open";
const std::string kNullVm = "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer";
const std::string kBadIndex = "CPPSQLITE_ERROR[1000]: Invalid field index requested";
const std::string kBadName = "CPPSQLITE_ERROR[1000]: Invalid field name requested";
const std::string kBadScalar = "CPPSQLITE_ERROR[1000]: Invalid scalar query";
const std::string kCannotClose = "CPPSQLITE_ERROR[1000]: Unable to close database";
const std::string kNotADatabase = "UNKNOWN_ERROR[26]: file is encrypted or is not a database";

// Runs `action` and checks that it raises SQLite3Exception with this code and
// message.
::testing::AssertionResult Raises(const std::function<void()>& action, int code, const std::string& message) {
  try {
    action();
  } catch (const SQLite3Exception& e) {
    const std::string got = e.getMessage() ? e.getMessage() : "(no message)";
    if (e.getCode() == code && got == message) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "raised " << e.getCode() << " \"" << got << "\"";
  }
  return ::testing::AssertionFailure() << "raised nothing";
}

// ---------------------------------------------------------------------------
// SQLite3Exception

struct CodeNameCase {
  int code;
  const char* name;
};

TEST(SQLite3ExceptionTest, CodeNamesFollowTheTable) {
  const std::vector<CodeNameCase> cases = {
      {0, "SQLITE_OK"},
      {1, "SQLITE_ERROR"},
      {2, "SQLITE_INTERNAL"},
      {3, "SQLITE_PERM"},
      {4, "SQLITE_ABORT"},
      {5, "SQLITE_BUSY"},
      {6, "SQLITE_LOCKED"},
      {7, "SQLITE_NOMEM"},
      {8, "SQLITE_READONLY"},
      {9, "SQLITE_INTERRUPT"},
      {10, "SQLITE_IOERR"},
      {11, "SQLITE_CORRUPT"},
      {12, "SQLITE_NOTFOUND"},
      {13, "SQLITE_FULL"},
      {14, "SQLITE_CANTOPEN"},
      {15, "SQLITE_PROTOCOL"},
      {16, "SQLITE_EMPTY"},
      {17, "SQLITE_SCHEMA"},
      {18, "SQLITE_TOOBIG"},
      {19, "SQLITE_CONSTRAINT"},
      {20, "SQLITE_MISMATCH"},
      {21, "SQLITE_MISUSE"},
      {22, "SQLITE_NOLFS"},
      {23, "SQLITE_AUTH"},
      {24, "SQLITE_FORMAT"},
      {25, "SQLITE_RANGE"},
      {100, "SQLITE_ROW"},
      {101, "SQLITE_DONE"},
      {1000, "CPPSQLITE_ERROR"},
      // Everything else, the not-a-database code 26 included, is unknown.
      {26, "UNKNOWN_ERROR"},
      {27, "UNKNOWN_ERROR"},
      {99, "UNKNOWN_ERROR"},
      {102, "UNKNOWN_ERROR"},
      {999, "UNKNOWN_ERROR"},
      {1001, "UNKNOWN_ERROR"},
      {-1, "UNKNOWN_ERROR"},
      {INT_MIN, "UNKNOWN_ERROR"},
      {INT_MAX, "UNKNOWN_ERROR"},
      {19 + 256, "UNKNOWN_ERROR"},  // extended codes are not resolved
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(SQLite3Exception::codeName(c.code), c.name) << "code " << c.code;
  }
}

struct MessageCase {
  int code;
  const char* text;
  const char* message;
};

TEST(SQLite3ExceptionTest, MessageIsNameCodeAndText) {
  const std::vector<MessageCase> cases = {
      {1000, "Database not open", "CPPSQLITE_ERROR[1000]: Database not open"},
      {1, "no such table: x", "SQLITE_ERROR[1]: no such table: x"},
      {26, "file is encrypted or is not a database", kNotADatabase.c_str()},
      {-1, "odd", "UNKNOWN_ERROR[-1]: odd"},
      {25, "", "SQLITE_RANGE[25]: "},
      {0, nullptr, "SQLITE_OK[0]: "},
      {1, "100% %s %d", "SQLITE_ERROR[1]: 100% %s %d"},  // the text is not a format
  };
  for (const auto& c : cases) {
    const SQLite3Exception e(c.code, c.text);
    EXPECT_EQ(e.getCode(), c.code);
    ASSERT_NE(e.getMessage(), nullptr);
    EXPECT_STREQ(e.getMessage(), c.message);
  }
}

TEST(SQLite3ExceptionTest, TextIsCopiedAtConstruction) {
  char text[] = "first";
  const SQLite3Exception e(1, text);
  text[0] = 'X';
  EXPECT_STREQ(e.getMessage(), "SQLITE_ERROR[1]: first");
}

TEST(SQLite3ExceptionTest, CopyOutlivesOriginal) {
  auto original = std::make_unique<SQLite3Exception>(19, "UNIQUE constraint failed: t.id");
  const SQLite3Exception copy(*original);
  EXPECT_NE(copy.getMessage(), original->getMessage());
  original.reset();
  EXPECT_EQ(copy.getCode(), 19);
  EXPECT_STREQ(copy.getMessage(), "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.id");
}

TEST(SQLite3ExceptionTest, AssignmentReplacesMessageAndIsIndependent) {
  SQLite3Exception target(1, "old");
  {
    const SQLite3Exception source(25, "Error binding int param");
    target = source;
    EXPECT_NE(target.getMessage(), source.getMessage());
  }
  EXPECT_EQ(target.getCode(), 25);
  EXPECT_STREQ(target.getMessage(), "SQLITE_RANGE[25]: Error binding int param");

  SQLite3Exception& alias = target;
  target = alias;
  EXPECT_STREQ(target.getMessage(), "SQLITE_RANGE[25]: Error binding int param");
}

// ---------------------------------------------------------------------------
// SQLite3DB: opening, keys, closing

class SQLite3ClassesTest : public ::testing::Test {
 protected:
  // Opens `db` on a new keyed file with table t(id INTEGER PRIMARY KEY, name TEXT, score REAL).
  void OpenWithTable() {
    db.open(path.c_str(), "secret");
    db.execCommand("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, score REAL)");
  }

  TempDir dir;
  std::string path = dir.file("test.db");
  SQLite3DB db;  // declared after dir: closed before the folder goes
};

TEST_F(SQLite3ClassesTest, KeyedFileIsEncryptedAndReadableWithItsKey) {
  db.open(path.c_str(), "secret");
  db.execCommand("CREATE TABLE t(a TEXT); INSERT INTO t VALUES('plain words')");
  db.close();
  EXPECT_FALSE(db.isOpen());

  const std::string bytes = test::ReadFileBytes(path);
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(bytes.find("plain words"), std::string::npos);

  SQLite3DB again;
  again.open(path.c_str(), "secret");
  SQLite3Query q = again.execQuery("SELECT a FROM t");
  ASSERT_FALSE(q.atEnd());
  EXPECT_STREQ(q.textValue(0), "plain words");
}

TEST_F(SQLite3ClassesTest, KeyedFileIsNotReadableWithoutKey) {
  db.open(path.c_str(), "secret");
  db.execCommand("CREATE TABLE t(a)");
  db.close();

  SQLite3DB plain;
  plain.open(path.c_str(), nullptr);
  EXPECT_TRUE(Raises([&] { plain.execInt("SELECT count(*) FROM sqlite_master"); }, 26, kNotADatabase));
}

TEST_F(SQLite3ClassesTest, UnkeyedFileIsPlainSqliteAndRejectsAKey) {
  db.open(path.c_str(), nullptr);
  db.execCommand("CREATE TABLE t(a)");
  db.close();
  EXPECT_EQ(test::ReadFileBytes(path).substr(0, 16), std::string("SQLite format 3\0", 16));

  SQLite3DB keyed;
  keyed.open(path.c_str(), "secret");
  EXPECT_TRUE(Raises([&] { keyed.execInt("SELECT count(*) FROM sqlite_master"); }, 26, kNotADatabase));
}

TEST_F(SQLite3ClassesTest, WrongKeyOpensAndFailsAtEveryFirstStatement) {
  db.open(path.c_str(), "secret");
  db.execCommand("CREATE TABLE t(a)");
  db.close();

  const std::vector<std::pair<const char*, std::function<void(SQLite3DB&)>>> firstStatements = {
      {"execCommand", [](SQLite3DB& d) { d.execCommand("INSERT INTO t VALUES(1)"); }},
      {"execQuery", [](SQLite3DB& d) { d.execQuery("SELECT * FROM t"); }},
      {"execInt", [](SQLite3DB& d) { d.execInt("SELECT count(*) FROM sqlite_master"); }},
      {"prepare", [](SQLite3DB& d) { d.prepare("SELECT * FROM t"); }},
  };
  for (const auto& [name, statement] : firstStatements) {
    SQLite3DB wrong;
    wrong.open(path.c_str(), "wrong key");  // not detected here
    EXPECT_TRUE(wrong.isOpen());
    EXPECT_TRUE(Raises([&] { statement(wrong); }, 26, kNotADatabase)) << name;
    EXPECT_NO_THROW(wrong.close()) << name;
  }

  // The file was left as it was.
  db.open(path.c_str(), "secret");
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t"), 0);
}

TEST_F(SQLite3ClassesTest, EmptyKeyIsRefusedByTheKeyStep) {
  try {
    db.open(path.c_str(), "");
    FAIL() << "an empty key was accepted";
  } catch (const SQLite3Exception& e) {
    EXPECT_EQ(e.getCode(), 1);
  }
  // The handle from the open is kept and released by close().
  EXPECT_TRUE(db.isOpen());
  EXPECT_NO_THROW(db.close());
  EXPECT_FALSE(db.isOpen());
}

TEST_F(SQLite3ClassesTest, OpenInMissingFolderFailsAndLeavesAHandleToClose) {
  const std::string missing = dir.file("no-such-folder") + "/test.db";
  EXPECT_TRUE(Raises([&] { db.open(missing.c_str(), "secret"); }, 14,
                     "SQLITE_CANTOPEN[14]: unable to open database file"));
  // SQLite leaves a handle behind even on failure; it must still be closed
  // (a leak shows in the sanitizer build).
  EXPECT_TRUE(db.isOpen());
  EXPECT_NO_THROW(db.close());
  EXPECT_FALSE(db.isOpen());
}

TEST_F(SQLite3ClassesTest, FailedOpenHandleIsReleasedByDestructor) {
  const std::string missing = dir.file("no-such-folder") + "/test.db";
  auto local = std::make_unique<SQLite3DB>();
  EXPECT_THROW(local->open(missing.c_str(), nullptr), SQLite3Exception);
  EXPECT_NO_THROW(local.reset());
}

TEST_F(SQLite3ClassesTest, OperationsOnClosedDatabaseRaiseNotOpen) {
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"execCommand", [&] { db.execCommand("SELECT 1"); }},
      {"execQuery", [&] { db.execQuery("SELECT 1"); }},
      {"execInt", [&] { db.execInt("SELECT 1"); }},
      {"prepare", [&] { db.prepare("SELECT 1"); }},
  };
  EXPECT_FALSE(db.isOpen());
  EXPECT_NO_THROW(db.close());  // closing a never-opened connection does nothing
  for (const auto& [name, operation] : operations) {
    EXPECT_TRUE(Raises(operation, kLayer, kNotOpen)) << name << " before open";
  }
  db.open(path.c_str(), "secret");
  EXPECT_EQ(db.execInt("SELECT 7"), 7);
  db.close();
  for (const auto& [name, operation] : operations) {
    EXPECT_TRUE(Raises(operation, kLayer, kNotOpen)) << name << " after close";
  }
}

TEST_F(SQLite3ClassesTest, CloseIsRefusedWhileAQueryLivesAndConnectionStaysUsable) {
  OpenWithTable();
  db.execCommand("INSERT INTO t(name) VALUES('a'), ('b')");
  SQLite3Query q = db.execQuery("SELECT name FROM t ORDER BY id");

  EXPECT_TRUE(Raises([&] { db.close(); }, kLayer, kCannotClose));
  EXPECT_TRUE(db.isOpen());
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t"), 2);
  EXPECT_EQ(db.execCommand("INSERT INTO t(name) VALUES('c')"), 1);
  EXPECT_STREQ(q.textValue(0), "a");  // the query itself is untouched

  q.finalize();
  EXPECT_NO_THROW(db.close());
  EXPECT_FALSE(db.isOpen());
}

// A second open closes the first connection (nothing of it is left open)
// and works on the second file only.
TEST_F(SQLite3ClassesTest, SecondOpenClosesTheFirstConnection) {
  OpenWithTable();
  db.execCommand("BEGIN EXCLUSIVE");  // held by the first connection while it lives
  const std::string second = dir.file("second.db");
  db.open(second.c_str(), "secret");
  EXPECT_EQ(db.execInt("SELECT count(*) FROM sqlite_master"), 0);
  SQLite3DB other;
  other.setBusyWait(0);
  other.open(path.c_str(), "secret");
  EXPECT_EQ(other.execCommand("INSERT INTO t(name) VALUES('free')"), 1) << "the first file is still locked";
}

TEST_F(SQLite3ClassesTest, CloseIsRefusedWhileAStatementLives) {
  OpenWithTable();
  SQLite3Statement s = db.prepare("INSERT INTO t(name) VALUES(?)");

  EXPECT_TRUE(Raises([&] { db.close(); }, kLayer, kCannotClose));
  EXPECT_TRUE(db.isOpen());
  s.bindText(1, "still works");
  EXPECT_EQ(s.execute(), 1);

  s.finalize();
  EXPECT_NO_THROW(db.close());
  EXPECT_FALSE(db.isOpen());
}

TEST_F(SQLite3ClassesTest, BusyWaitZeroFailsAtOnceOnALockedFile) {
  OpenWithTable();
  db.execCommand("BEGIN EXCLUSIVE");

  SQLite3DB other;
  other.setBusyWait(0);  // stored before open and applied by it
  other.open(path.c_str(), "secret");
  EXPECT_TRUE(
      Raises([&] { other.execInt("SELECT count(*) FROM t"); }, 5, "SQLITE_BUSY[5]: database is locked"));

  db.execCommand("COMMIT");
  EXPECT_EQ(other.execInt("SELECT count(*) FROM t"), 0);
}

// ---------------------------------------------------------------------------
// SQLite3DB: commands and scalar queries

TEST_F(SQLite3ClassesTest, ExecCommandReturnsChangedRows) {
  OpenWithTable();
  EXPECT_EQ(db.execCommand("INSERT INTO t(name, score) VALUES('a', 1), ('b', 2), ('c', 3)"), 3);
  EXPECT_EQ(db.execCommand("UPDATE t SET score = score + 1 WHERE score >= 2"), 2);
  EXPECT_EQ(db.execCommand("DELETE FROM t WHERE name = 'nobody'"), 0);
  EXPECT_EQ(db.execCommand("DELETE FROM t"), 3);
}

TEST_F(SQLite3ClassesTest, ExecCommandRunsEveryStatementOfTheText) {
  OpenWithTable();
  EXPECT_EQ(db.execCommand("INSERT INTO t(name) VALUES('a');"
                           "INSERT INTO t(name) VALUES('b'), ('c');"
                           "CREATE TABLE u(x)"),
            2);  // the count of the last row-changing statement
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t"), 3);
  EXPECT_EQ(db.execInt("SELECT count(*) FROM u"), 0);
}

TEST_F(SQLite3ClassesTest, ExecCommandStopsAtTheFailingStatement) {
  OpenWithTable();
  EXPECT_TRUE(Raises(
      [&] {
        db.execCommand(
            "INSERT INTO t(name) VALUES('before');"
            "INSERT INTO missing VALUES(1);"
            "INSERT INTO t(name) VALUES('after')");
      },
      1, "SQLITE_ERROR[1]: no such table: missing"));
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t WHERE name = 'before'"), 1);
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t WHERE name = 'after'"), 0);
}

TEST_F(SQLite3ClassesTest, ExecCommandFailuresCarrySqliteCodeAndText) {
  OpenWithTable();
  db.execCommand("INSERT INTO t(id, name) VALUES(1, 'a')");
  EXPECT_TRUE(Raises([&] { db.execCommand("SELEC 1"); }, 1, "SQLITE_ERROR[1]: near \"SELEC\": syntax error"));
  EXPECT_TRUE(Raises([&] { db.execCommand("INSERT INTO t(id) VALUES(1)"); }, 19,
                     "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.id"));
  EXPECT_TRUE(
      Raises([&] { db.execCommand("SELECT nope FROM t"); }, 1, "SQLITE_ERROR[1]: no such column: nope"));
}

TEST_F(SQLite3ClassesTest, ExecIntReadsFirstColumnOfFirstRow) {
  OpenWithTable();
  db.execCommand("INSERT INTO t(id, name) VALUES(4, 'a'), (9, 'b')");
  EXPECT_EQ(db.execInt("SELECT id, name FROM t ORDER BY id DESC"), 9);
  EXPECT_EQ(db.execInt("SELECT NULL"), 0);
  EXPECT_EQ(db.execInt("SELECT '12abc'"), 12);
  EXPECT_EQ(db.execInt("SELECT 4294967301"), 5);
}

TEST_F(SQLite3ClassesTest, ExecIntWithoutARowIsInvalidScalarQuery) {
  OpenWithTable();
  EXPECT_TRUE(Raises([&] { db.execInt("SELECT id FROM t"); }, kLayer, kBadScalar));
  EXPECT_TRUE(Raises([&] { db.execInt("INSERT INTO t(name) VALUES('x')"); }, kLayer, kBadScalar));
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t"), 1);  // the insert did run
}

TEST_F(SQLite3ClassesTest, ExecIntReleasesItsQuery) {
  OpenWithTable();
  EXPECT_EQ(db.execInt("SELECT 3 UNION ALL SELECT 4"), 3);  // a row is left unread
  EXPECT_THROW(db.execInt("SELECT id FROM t"), SQLite3Exception);
  EXPECT_NO_THROW(db.close());
}

// ---------------------------------------------------------------------------
// SQLite3DB::execQuery and SQLite3Query

TEST_F(SQLite3ClassesTest, QueryStandsOnFirstRowAndWalksForward) {
  OpenWithTable();
  db.execCommand("INSERT INTO t(id, name, score) VALUES(1, 'a', 0.5), (2, 'b', 1.5), (3, 'c', 2.5)");
  SQLite3Query q = db.execQuery("SELECT id, name, score FROM t ORDER BY id");
  EXPECT_EQ(q.columnCount(), 3);
  std::vector<std::string> seen;
  double total = 0;
  while (!q.atEnd()) {
    seen.push_back(std::to_string(q.intValue("id")) + q.textValue("name"));
    total += q.realValue("score", -100.0);
    q.next();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1a", "2b", "3c"}));
  EXPECT_DOUBLE_EQ(total, 4.5);
  EXPECT_EQ(q.columnCount(), 3);
  q.next();  // at the end it stays at the end
  EXPECT_TRUE(q.atEnd());
}

TEST_F(SQLite3ClassesTest, QueryWithoutRowsIsAtEnd) {
  OpenWithTable();
  SQLite3Query q = db.execQuery("SELECT id, name FROM t");
  EXPECT_TRUE(q.atEnd());
  EXPECT_EQ(q.columnCount(), 2);
  EXPECT_STREQ(q.columnName(1), "name");
}

TEST_F(SQLite3ClassesTest, ExecQueryAndPrepareCompileOnlyTheFirstStatement) {
  OpenWithTable();
  {
    SQLite3Query q = db.execQuery("SELECT 1; DROP TABLE t");
    EXPECT_EQ(q.intValue(0), 1);
  }
  {
    SQLite3Statement s = db.prepare("INSERT INTO t(name) VALUES('one'); INSERT INTO t(name) VALUES('two')");
    EXPECT_EQ(s.execute(), 1);
  }
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t"), 1);  // t still exists, one row
}

TEST_F(SQLite3ClassesTest, ColumnTypesAndTypedReads) {
  OpenWithTable();
  SQLite3Query q = db.execQuery("SELECT 42, 2.75, 'text', x'0102', NULL");
  const std::vector<int> types = {1, 2, 3, 4, 5};
  for (int col = 0; col < 5; ++col) EXPECT_EQ(q.columnType(col), types[col]) << col;
  EXPECT_EQ(q.intValue(0), 42);
  EXPECT_DOUBLE_EQ(q.realValue(0, -1.0), 42.0);
  EXPECT_STREQ(q.textValue(0), "42");
  EXPECT_EQ(q.intValue(1), 2);
  EXPECT_DOUBLE_EQ(q.realValue(1, -1.0), 2.75);
  EXPECT_STREQ(q.textValue(2), "text");
  EXPECT_EQ(q.intValue(2), 0);
}

TEST_F(SQLite3ClassesTest, NullColumnsReadAsDefaults) {
  OpenWithTable();
  db.execCommand("INSERT INTO t(id, name, score) VALUES(1, NULL, NULL)");
  SQLite3Query q = db.execQuery("SELECT name AS i, name AS s, score AS r FROM t");
  EXPECT_EQ(q.intValue(0), 0);
  EXPECT_EQ(q.intValue("i"), 0);
  ASSERT_NE(q.textValue(1), nullptr);
  EXPECT_STREQ(q.textValue(1), "");
  EXPECT_STREQ(q.textValue("s"), "");
  EXPECT_DOUBLE_EQ(q.realValue(2, 2.5), 2.5);
  EXPECT_DOUBLE_EQ(q.realValue("r", 2.5), 2.5);
}

TEST_F(SQLite3ClassesTest, IntValueKeepsTheLow32Bits) {
  OpenWithTable();
  struct Case {
    const char* stored;
    int expected;
  };
  const std::vector<Case> cases = {
      {"4294967301", 5},  // 2^32 + 5
      {"2147483647", INT_MAX},
      {"2147483648", INT_MIN},  // 2^31
      {"-4294967297", -1},      // -(2^32 + 1)
      {"-7", -7},
  };
  for (const auto& c : cases) {
    const std::string sql = std::string("SELECT ") + c.stored;
    SQLite3Query q = db.execQuery(sql.c_str());
    EXPECT_EQ(q.columnType(0), 1) << c.stored;
    EXPECT_EQ(q.intValue(0), c.expected) << c.stored;
  }
}

TEST_F(SQLite3ClassesTest, ColumnIndexIsCaseSensitiveAndFindsTheFirstMatch) {
  OpenWithTable();
  SQLite3Query q = db.execQuery("SELECT 1 AS id, 2 AS a, 3 AS a");
  EXPECT_EQ(q.columnIndex("id"), 0);
  EXPECT_EQ(q.columnIndex("a"), 1);
  EXPECT_EQ(q.intValue("a"), 2);
  EXPECT_TRUE(Raises([&] { q.columnIndex("ID"); }, kLayer, kBadName));
  EXPECT_TRUE(Raises([&] { q.columnIndex("i"); }, kLayer, kBadName));
  EXPECT_TRUE(Raises([&] { q.columnIndex(""); }, kLayer, kBadName));
  EXPECT_TRUE(Raises([&] { q.columnIndex(nullptr); }, kLayer, kBadName));
  EXPECT_TRUE(Raises([&] { q.intValue("ID"); }, kLayer, kBadName));
  EXPECT_TRUE(Raises([&] { q.realValue("b", 0.0); }, kLayer, kBadName));
  EXPECT_TRUE(Raises([&] { q.textValue("A"); }, kLayer, kBadName));
}

TEST_F(SQLite3ClassesTest, ColumnNumbersOutsideTheRowAreInvalidFieldIndex) {
  OpenWithTable();
  SQLite3Query q = db.execQuery("SELECT 1 AS a, 2 AS b");
  const int count = q.columnCount();
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(q.columnName(0), "a");
  EXPECT_STREQ(q.columnName(count - 1), "b");
  const std::vector<std::pair<const char*, std::function<void(int)>>> reads = {
      {"columnName", [&](int col) { q.columnName(col); }},
      {"columnType", [&](int col) { q.columnType(col); }},
      {"intValue", [&](int col) { q.intValue(col); }},
      {"realValue", [&](int col) { q.realValue(col, 0.0); }},
      {"textValue", [&](int col) { q.textValue(col); }},
  };
  for (const auto& [name, read] : reads) {
    for (const int col : {-1, count, count + 1, INT_MIN, INT_MAX}) {
      EXPECT_TRUE(Raises([&] { read(col); }, kLayer, kBadIndex)) << name << "(" << col << ")";
    }
  }
}

// Every read of a query without a statement raises the null-statement error.
void ExpectEmptyQuery(SQLite3Query& q) {
  const std::vector<std::pair<const char*, std::function<void()>>> reads = {
      {"columnCount", [&] { q.columnCount(); }},
      {"atEnd", [&] { q.atEnd(); }},
      {"columnIndex", [&] { q.columnIndex("a"); }},
      {"columnName", [&] { q.columnName(0); }},
      {"columnType", [&] { q.columnType(0); }},
      {"intValue(col)", [&] { q.intValue(0); }},
      {"intValue(name)", [&] { q.intValue("a"); }},
      {"realValue(col)", [&] { q.realValue(0, 1.0); }},
      {"realValue(name)", [&] { q.realValue("a", 1.0); }},
      {"textValue(col)", [&] { q.textValue(0); }},
      {"textValue(name)", [&] { q.textValue("a"); }},
      {"next", [&] { q.next(); }},
  };
  for (const auto& [name, read] : reads) {
    EXPECT_TRUE(Raises(read, kLayer, kNullVm)) << name;
  }
  EXPECT_NO_THROW(q.finalize());
}

TEST(SQLite3QueryTest, DefaultQueryIsEmpty) {
  SQLite3Query q;
  ExpectEmptyQuery(q);
}

TEST_F(SQLite3ClassesTest, FinalizedQueryIsEmpty) {
  OpenWithTable();
  SQLite3Query q = db.execQuery("SELECT 1 AS a");
  q.finalize();
  ExpectEmptyQuery(q);
  EXPECT_NO_THROW(db.close());
}

TEST_F(SQLite3ClassesTest, ExecQueryStepFailureReportsAndReleasesTheStatement) {
  OpenWithTable();
  EXPECT_TRUE(Raises([&] { db.execQuery("SELECT abs(-9223372036854775808)"); }, 1,
                     "SQLITE_ERROR[1]: integer overflow"));
  EXPECT_TRUE(Raises([&] { db.execQuery("SELECT * FROM x"); }, 1, "SQLITE_ERROR[1]: no such table: x"));
  EXPECT_NO_THROW(db.close());  // nothing left open
}

TEST_F(SQLite3ClassesTest, FailedNextEmptiesTheQuery) {
  OpenWithTable();
  // No column affinity, so the second value stays the smallest 64-bit integer.
  db.execCommand("CREATE TABLE u(v); INSERT INTO u VALUES(5), (-9223372036854775808)");
  // Rowid order needs no sorter, so each step computes one row.
  SQLite3Query q = db.execQuery("SELECT abs(v) FROM u ORDER BY rowid");
  ASSERT_FALSE(q.atEnd());
  EXPECT_EQ(q.intValue(0), 5);
  EXPECT_TRUE(Raises([&] { q.next(); }, 1, "SQLITE_ERROR[1]: integer overflow"));
  ExpectEmptyQuery(q);
  EXPECT_NO_THROW(db.close());
}

TEST_F(SQLite3ClassesTest, QueryWithoutAStatementTextRaises) {
  OpenWithTable();
  for (const char* sql : {"", "  ", "-- only a comment"}) {
    EXPECT_THROW(db.execQuery(sql), SQLite3Exception) << "\"" << sql << "\"";
    EXPECT_THROW(db.execInt(sql), SQLite3Exception) << "\"" << sql << "\"";
  }
  EXPECT_NO_THROW(db.close());
}

TEST_F(SQLite3ClassesTest, QueryMoveAssignmentReleasesTheOldStatement) {
  OpenWithTable();
  db.execCommand("INSERT INTO t(id, name) VALUES(1, 'old'), (2, 'new')");
  SQLite3Query q = db.execQuery("SELECT name FROM t WHERE id = 1");
  ASSERT_STREQ(q.textValue(0), "old");

  q = db.execQuery("SELECT name, id FROM t WHERE id = 2");
  EXPECT_EQ(q.columnCount(), 2);
  EXPECT_STREQ(q.textValue(0), "new");

  // Only the new statement is left: once it is gone the connection closes.
  q.finalize();
  EXPECT_NO_THROW(db.close());
}

TEST_F(SQLite3ClassesTest, QueryMoveAssignmentEmptiesTheSource) {
  OpenWithTable();
  SQLite3Query target;
  {
    SQLite3Query source = db.execQuery("SELECT 'moved' AS v");
    target = std::move(source);
    ExpectEmptyQuery(source);
  }  // destroying the empty source leaves the target's statement alone
  EXPECT_FALSE(target.atEnd());
  EXPECT_STREQ(target.textValue("v"), "moved");
  target.next();
  EXPECT_TRUE(target.atEnd());
}

TEST_F(SQLite3ClassesTest, QueryMoveAssignmentOntoItselfKeepsTheStatement) {
  OpenWithTable();
  SQLite3Query q = db.execQuery("SELECT 8");
  SQLite3Query& alias = q;
  q = std::move(alias);
  EXPECT_EQ(q.intValue(0), 8);
}

TEST_F(SQLite3ClassesTest, QueryMoveConstructionEmptiesTheSource) {
  OpenWithTable();
  SQLite3Query source = db.execQuery("SELECT 1 UNION ALL SELECT 2");
  SQLite3Query target(std::move(source));
  ExpectEmptyQuery(source);
  EXPECT_EQ(target.intValue(0), 1);
  target.next();
  EXPECT_EQ(target.intValue(0), 2);
  EXPECT_EQ(target.columnCount(), 1);
}

// ---------------------------------------------------------------------------
// SQLite3Statement

TEST_F(SQLite3ClassesTest, StatementExecutesReportsChangesAndRunsAgain) {
  OpenWithTable();
  SQLite3Statement insert = db.prepare("INSERT INTO t(id, name, score) VALUES(?, ?, ?)");
  insert.bindInt(1, 1);
  insert.bindText(2, "first");
  insert.bindReal(3, 1.25);
  EXPECT_EQ(insert.execute(), 1);

  insert.bindInt(1, 2);  // the other bindings survive the reset
  EXPECT_EQ(insert.execute(), 1);
  insert.bindInt(1, 3);
  insert.bindText(2, "third");
  EXPECT_EQ(insert.execute(), 1);
  insert.finalize();

  SQLite3Query q = db.execQuery("SELECT id, name, score FROM t ORDER BY id");
  std::vector<std::string> rows;
  for (; !q.atEnd(); q.next()) {
    rows.push_back(std::to_string(q.intValue(0)) + ":" + q.textValue(1) + ":" +
                   std::to_string(q.realValue(2, 0.0)));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"1:first:1.250000", "2:first:1.250000", "3:third:1.250000"}));
}

TEST_F(SQLite3ClassesTest, StatementExecuteCountsRowsOfTheStatement) {
  OpenWithTable();
  db.execCommand("INSERT INTO t(name, score) VALUES('a', 1), ('b', 2), ('c', 3), ('d', 4)");
  SQLite3Statement update = db.prepare("UPDATE t SET name = ? WHERE score > ?");
  update.bindText(1, "big");
  update.bindReal(2, 1.5);
  EXPECT_EQ(update.execute(), 3);
  update.bindReal(2, 10.0);
  EXPECT_EQ(update.execute(), 0);
}

TEST_F(SQLite3ClassesTest, BoundTextIsCopiedAtOnce) {
  OpenWithTable();
  SQLite3Statement insert = db.prepare("INSERT INTO t(name) VALUES(?)");
  {
    std::string text = "kept text";
    insert.bindText(1, text.c_str());
    text.assign(text.size(), '#');
  }
  insert.execute();
  SQLite3Query q = db.execQuery("SELECT name FROM t");
  EXPECT_STREQ(q.textValue(0), "kept text");
}

TEST_F(SQLite3ClassesTest, NullBoundTextStoresNull) {
  OpenWithTable();
  SQLite3Statement insert = db.prepare("INSERT INTO t(name) VALUES(?)");
  insert.bindText(1, nullptr);
  insert.execute();
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t WHERE name IS NULL"), 1);
}

TEST_F(SQLite3ClassesTest, BindingOutsideTheParametersIsARangeError) {
  OpenWithTable();
  SQLite3Statement s = db.prepare("INSERT INTO t(id, name) VALUES(?, ?)");
  for (const int param : {0, 3, -1}) {
    EXPECT_TRUE(Raises([&] { s.bindInt(param, 1); }, 25, "SQLITE_RANGE[25]: Error binding int param"))
        << param;
    EXPECT_TRUE(Raises([&] { s.bindReal(param, 1.0); }, 25, "SQLITE_RANGE[25]: Error binding double param"))
        << param;
    EXPECT_TRUE(Raises([&] { s.bindText(param, "x"); }, 25, "SQLITE_RANGE[25]: Error binding string param"))
        << param;
  }
  s.bindInt(1, 1);
  s.bindText(2, "in range");
  EXPECT_EQ(s.execute(), 1);
}

TEST_F(SQLite3ClassesTest, PrepareFailuresCarrySqliteText) {
  OpenWithTable();
  EXPECT_TRUE(Raises([&] { db.prepare("SELECT * FROM x"); }, 1, "SQLITE_ERROR[1]: no such table: x"));
  EXPECT_TRUE(
      Raises([&] { db.prepare("INSERT INTO t VALUES(?"); }, 1, "SQLITE_ERROR[1]: near \"?\": syntax error"));
  EXPECT_NO_THROW(db.close());
}

TEST_F(SQLite3ClassesTest, FailedExecuteResetsTheStatementForAnotherRun) {
  OpenWithTable();
  db.execCommand("INSERT INTO t(id, name) VALUES(1, 'taken')");
  SQLite3Statement insert = db.prepare("INSERT INTO t(id, name) VALUES(?, 'new')");
  insert.bindInt(1, 1);
  EXPECT_TRUE(Raises([&] { insert.execute(); }, 19, "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.id"));
  insert.bindInt(1, 2);
  EXPECT_EQ(insert.execute(), 1);
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t"), 2);
}

TEST_F(SQLite3ClassesTest, ExecuteOfARowReturningStatementRaisesTheResetResult) {
  OpenWithTable();
  SQLite3Statement s = db.prepare("SELECT 1");
  // A row is not completion; the reset that follows succeeds and its code is raised.
  EXPECT_TRUE(Raises([&] { s.execute(); }, 0, "SQLITE_OK[0]: not an error"));
  s.finalize();
  EXPECT_NO_THROW(db.close());
}

TEST_F(SQLite3ClassesTest, FinalizedStatementRaisesNullVmAndIgnoresResetAndFinalize) {
  OpenWithTable();
  SQLite3Statement s = db.prepare("INSERT INTO t(id, name, score) VALUES(?, ?, ?)");
  s.finalize();
  EXPECT_TRUE(Raises([&] { s.bindInt(1, 1); }, kLayer, kNullVm));
  EXPECT_TRUE(Raises([&] { s.bindReal(3, 1.0); }, kLayer, kNullVm));
  EXPECT_TRUE(Raises([&] { s.bindText(2, "x"); }, kLayer, kNullVm));
  EXPECT_TRUE(Raises([&] { s.execute(); }, kLayer, kNullVm));
  EXPECT_NO_THROW(s.reset());
  EXPECT_NO_THROW(s.finalize());
  EXPECT_NO_THROW(db.close());
}

TEST_F(SQLite3ClassesTest, StatementResetRestartsAStatement) {
  OpenWithTable();
  db.execCommand("INSERT INTO t(name) VALUES('a')");
  SQLite3Statement s = db.prepare("DELETE FROM t WHERE name = ?");
  s.bindText(1, "a");
  EXPECT_NO_THROW(s.reset());
  EXPECT_EQ(s.execute(), 1);
  EXPECT_NO_THROW(s.reset());
}

TEST_F(SQLite3ClassesTest, StatementMoveAssignmentReleasesTheOldStatement) {
  OpenWithTable();
  SQLite3Statement s = db.prepare("INSERT INTO t(name) VALUES('from old')");
  s = db.prepare("INSERT INTO t(name) VALUES('from new')");
  EXPECT_EQ(s.execute(), 1);
  s.finalize();
  EXPECT_NO_THROW(db.close());  // the first statement is gone as well

  db.open(path.c_str(), "secret");
  SQLite3Query q = db.execQuery("SELECT group_concat(name) FROM t");
  EXPECT_STREQ(q.textValue(0), "from new");
}

TEST_F(SQLite3ClassesTest, StatementMovesEmptyTheSource) {
  OpenWithTable();
  SQLite3Statement source = db.prepare("INSERT INTO t(name) VALUES(?)");
  SQLite3Statement constructed(std::move(source));
  EXPECT_TRUE(Raises([&] { source.bindText(1, "x"); }, kLayer, kNullVm));
  // A moved-from statement has no connection either; that guard comes first.
  EXPECT_TRUE(Raises([&] { source.execute(); }, kLayer, kNotOpen));

  SQLite3Statement assigned = db.prepare("SELECT 1");
  assigned = std::move(constructed);
  EXPECT_TRUE(Raises([&] { constructed.bindInt(1, 1); }, kLayer, kNullVm));
  EXPECT_NO_THROW(constructed.finalize());

  assigned.bindText(1, "via moves");
  EXPECT_EQ(assigned.execute(), 1);

  SQLite3Statement& alias = assigned;
  assigned = std::move(alias);
  assigned.bindText(1, "after self-move");
  EXPECT_EQ(assigned.execute(), 1);
  EXPECT_EQ(db.execInt("SELECT count(*) FROM t"), 2);
}

}  // namespace
}  // namespace vorlix
