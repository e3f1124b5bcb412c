// Opening and creating userdata.db: schema, first row, account name, and the
// failures that must leave an existing file alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "bridge/account_name.h"
#include "bridge/text_conversion.h"
#include "db/table_operations.h"
#include "tests/db/db_fixture.h"
#include "tests/support/stdout_capture.h"

namespace vorlix {
namespace {

using test::OutputCapture;
using test::StoredText;

// The stored files' own text, "INTERGER" included (db/user_database.cpp
// says why it stays).
const char* const kRecordsStatement =
    "CREATE TABLE records(id INTEGER PRIMARY KEY AUTOINCREMENT, date_time DATETIME DEFAULT "
    "(datetime(CURRENT_TIMESTAMP,'localtime')), category INTERGER, totalsec INTERGER, speed REAL, "
    "rate REAL, score REAL, totalnum INTERGER, errnum INTERGER, bknum INTERGER, errstr TEXT, "
    "typedesc TEXT, piaonum INTERGER DEFAULT 0)";

const char* const kKeystatsStatement =
    "CREATE TABLE keystats(id INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER NOT NULL, "
    "keyname TEXT NOT NULL, count INTEGER DEFAULT 0, errnum INTEGER DEFAULT 0, extra INTEGER DEFAULT 0, "
    "timed INTEGER DEFAULT 0, totalms INTEGER DEFAULT 0, typed TEXT DEFAULT '')";

// The indexes as "name:table(columns)" joined by blanks, in name order.
std::string Indexes() {
  return StoredText(
      "select group_concat(name||':'||tbl_name||substr(sql,instr(sql,'(')),' ') from "
      "(select * from sqlite_master where type='index' and sql is not null order by name)");
}

const char* const kAllIndexes =
    "keystats_record:keystats(record_id) questions_record:questions(record_id) "
    "records_by_date:records(date_time) WHERE id IS id "
    "records_by_kind:records(category,typedesc,score) WHERE id IS id";

class UserDatabaseTest : public test::ProgramFolderTest {
 protected:
  // What the file's schema holds under `name`: type and statement, read
  // through a connection of its own.
  std::string SchemaOf(const char* name) {
    SQLite3DB db;
    db.open(dbFileName.c_str(), dbPassphrase.c_str());
    SQLite3Query query = db.execQuery(("select group_concat(type||':'||sql) from sqlite_master where "
                                       "lower(name)=lower('" + std::string(name) + "')")
                                          .c_str());
    const char* text = query.atEnd() ? nullptr : query.textValue(0);
    return text ? text : "";
  }
  // Builds a file with the host's passphrase (or another), then closes it.
  void MakeFile(const char* key, const char* sql) {
    SQLite3DB db;
    db.open(dbFileName.c_str(), key);
    db.execCommand(sql);
  }

  // A file of the edition before this one (records, and configs with its
  // one row), with `rows` put in.
  void MakeOlderFile(const std::string& rows) {
    MakeFile(dbPassphrase.c_str(),
             (std::string(kRecordsStatement) +
              ";create table configs(user_name varchar(32));insert into configs values('old');" + rows)
                 .c_str());
  }
};

TEST_F(UserDatabaseTest, FirstStartCreatesBothTablesAndOneConfigRow) {
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(LastDatabaseError(), "");
  EXPECT_EQ(userDb.execInt("select count(*) from configs"), 1);
  EXPECT_EQ(userDb.execInt("select count(*) from records"), 0);
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='records'"), kRecordsStatement);
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='keystats'"), kKeystatsStatement);
  EXPECT_EQ(Indexes(), kAllIndexes);

  SQLite3Query row = userDb.execQuery(
      "select user_name, backgroud_switch, backgroud, diy_len, user_bgimg, definenums, "
      "hex(piaoname), typeof(user_bgimg), typeof(definenums) from configs");
  EXPECT_STREQ(row.textValue(0), "alice");
  EXPECT_EQ(row.intValue(1), 10);
  EXPECT_EQ(row.intValue(2), 0);
  EXPECT_EQ(row.intValue(3), 12);
  EXPECT_STREQ(row.textValue(4), "");
  EXPECT_STREQ(row.textValue(5), "");
  EXPECT_STREQ(row.textValue(6), "D6D0B9FAC8CBC3F1D2F8D0D0");
  EXPECT_STREQ(row.textValue(7), "text");
  EXPECT_STREQ(row.textValue(8), "text");

  // The declared column types as written, in order.
  std::string columns;
  for (SQLite3Query info = userDb.execQuery("PRAGMA table_info(configs)"); !info.atEnd(); info.next()) {
    columns += std::string(info.textValue("name")) + " " + info.textValue("type") + ",";
  }
  EXPECT_EQ(columns,
            "user_name varchar(32),backgroud_switch INTEGER,backgroud INTEGER,diy_len INTERGER,"
            "user_bgimg varchar(256),definenums TEXT,piaoname varchar(64),");
}

TEST_F(UserDatabaseTest, FileIsEncrypted) {
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  userDb.close();
  const std::string bytes = test::ReadFileBytes(dbPath());
  ASSERT_GE(bytes.size(), 1024u);
  EXPECT_NE(bytes.substr(0, 15), "SQLite format 3");
  EXPECT_EQ(bytes.find("CREATE TABLE"), std::string::npos);
}

TEST_F(UserDatabaseTest, RunningAccountNameIsStored) {
  ASSERT_TRUE(OpenUserDatabase());
  EXPECT_EQ(StoredText("select user_name from configs"), AccountNameText());
  EXPECT_NE(AccountNameText(), "");
}

TEST_F(UserDatabaseTest, LaterStartOnlyRefreshesTheAccountName) {
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  userDb.execCommand("update configs set diy_len=20, definenums='123'");
  userDb.close();

  ASSERT_TRUE(OpenUserDatabaseAs("bob"));
  EXPECT_EQ(userDb.execInt("select count(*) from configs"), 1);
  EXPECT_EQ(StoredText("select user_name||'/'||diy_len||'/'||definenums||'/'||backgroud_switch from configs"),
            "bob/20/123/10");
}

TEST_F(UserDatabaseTest, AccountNamesAreBoundNotSpliced) {
  const std::string names[] = {"o'brien", "x'); drop table records; --", NarrowFromUtf8("张伟")};
  for (const std::string& name : names) {
    ASSERT_TRUE(OpenUserDatabaseAs(name)) << name;
    EXPECT_EQ(StoredText("select user_name from configs"), name);
    EXPECT_EQ(userDb.execInt("select count(*) from records"), 0);
    userDb.close();
  }
}

TEST_F(UserDatabaseTest, ExistingEmptyConfigsGetsNoRow) {
  MakeFile(dbPassphrase.c_str(), "create table configs(user_name varchar(32))");
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(userDb.execInt("select count(*) from configs"), 0);
  EXPECT_EQ(userDb.execInt("select count(*) from sqlite_master where name='records'"), 1);
}

TEST_F(UserDatabaseTest, OnlyTheMissingTableIsCreated) {
  MakeFile(dbPassphrase.c_str(),
           "create table CONFIGS(user_name varchar(32), diy_len INTERGER);"
           "insert into CONFIGS values('old', 7), ('older', 8)");
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  // The name test ignores letter case, so CONFIGS is the configs table.
  EXPECT_EQ(userDb.execInt("select count(*) from sqlite_master where lower(name)='configs'"), 1);
  EXPECT_EQ(StoredText("select group_concat(user_name||diy_len) from configs"), "alice7,alice8");
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='records'"), kRecordsStatement);
}

// A file of the edition before: both tables and their rows, no keystats.
// It gains the table and the indexes; what it held stays, and a second start
// changes nothing more.
TEST_F(UserDatabaseTest, OlderFileGainsTheKeyTableAndIndexes) {
  MakeOlderFile(
      "insert into records(date_time,category,speed,errstr) values('2026-01-02 03:04:05',3,88.5,'12')");
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='keystats'"), kKeystatsStatement);
  EXPECT_EQ(Indexes(), kAllIndexes);
  EXPECT_EQ(StoredText("select date_time||'|'||category||'|'||speed||'|'||errstr from records"),
            "2026-01-02 03:04:05|3|88.5|12");
  userDb.execCommand("insert into keystats(record_id,keyname,count) values(1,'5',4)");
  userDb.close();
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select group_concat(record_id||keyname||count||errnum||typed) from keystats"), "1540");
  EXPECT_EQ(Indexes(), kAllIndexes);
}

// A file of the edition whose indexes on records any select could meet:
// they are dropped (their names are the program's own), the others made,
// and the rows kept.
TEST_F(UserDatabaseTest, LastEditionsIndexesOnRecordsAreReplaced) {
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  userDb.execCommand(
      "DROP INDEX records_by_date; DROP INDEX records_by_kind;"
      "CREATE INDEX records_date_time ON records(date_time);"
      "CREATE INDEX records_category_score ON records(category,score);"
      "CREATE INDEX records_kind_score ON records(category,typedesc,score);"
      "insert into records(category,score) values(1,50),(1,10)");
  userDb.close();
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(Indexes(), kAllIndexes);
  EXPECT_EQ(StoredText("select group_concat(id||':'||score) from records"), "1:50.0,2:10.0");
}

// The voucher-flipping questions: a table of the program's own with its
// index, made on a new file and on an older one (which keeps its rows), and
// left as it is at the next start.
TEST_F(UserDatabaseTest, QuestionsTableIsMadeOnANewAndAnOlderFile) {
  const std::string statement =
      "CREATE TABLE questions(id INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER NOT NULL, num INTEGER, "
      "line INTEGER, first_page INTEGER, last_page INTEGER, answer TEXT, entered TEXT, seconds REAL, "
      "wrong TEXT DEFAULT '')";
  const std::string index = "CREATE INDEX questions_record ON questions(record_id)";
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='questions'"), statement);
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='questions_record'"), index);
  userDb.close();
  std::filesystem::remove(dbFileName);

  MakeOlderFile("insert into records(category,errstr) values(3,'12')");
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='questions'"), statement);
  EXPECT_EQ(StoredText("select category||errstr from records"), "312");
  userDb.execCommand("insert into questions(record_id,num,answer,entered) values(1,1,'12.50','12.05')");
  userDb.close();
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select record_id||'|'||answer||'|'||entered||'|'||wrong from questions"), "1|12.50|12.05|");
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='questions_record'"), index);
}

// The page's settings: a table made on a new file and on an older one, whose
// rows a later start leaves alone; an existing table of that name is kept
// as it is.
TEST_F(UserDatabaseTest, SettingsTableIsMadeWhereMissingAndKept) {
  const std::string statement = "CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT)";
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='settings'"), statement);
  userDb.execCommand("insert into settings values('lang','en')");
  userDb.close();
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select value from settings where name='lang'"), "en");
  userDb.close();
  std::filesystem::remove(dbFileName);

  MakeFile(dbPassphrase.c_str(),
           (std::string(kRecordsStatement) + ";create table configs(user_name varchar(32));" + kKeystatsStatement +
            ";insert into configs values('old')")
               .c_str());
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select sql from sqlite_master where name='settings'"), statement);
  userDb.close();
  std::filesystem::remove(dbFileName);

  MakeFile(dbPassphrase.c_str(), "create table Settings(k, v); insert into Settings values('x', 1)");
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(StoredText("select k||v from settings"), "x1");
}

TEST_F(UserDatabaseTest, ExistingRecordsTableIsKept) {
  MakeFile(dbPassphrase.c_str(), "create table records(id integer); insert into records values(5)");
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(userDb.execInt("select id from records"), 5);
  EXPECT_EQ(userDb.execInt("select count(*) from configs"), 1);
  // No date_time or category to index there: only the program's own tables' indexes.
  EXPECT_EQ(Indexes(), "keystats_record:keystats(record_id) questions_record:questions(record_id)");
}

// Files where a name the program makes a table under is already something
// else's: its own tables' names leave the file as it is and the start goes
// on, the writes to them failing; configs and records stop the start as they
// always did.
TEST_F(UserDatabaseTest, OddObjectsUnderTheTablesNames) {
  struct Case {
    const char* label;
    const char* sql;
    const char* table;  // the name taken
    const char* line;   // what standard output says, when the start goes on
    bool opens;
  };
  const Case cases[] = {
      {"keystats a view", "create view keystats as select 1 as record_id", "keystats",
       "keystats: the file holds a view of that name: what needs the table is unavailable\n", true},
      {"questions a view", "create view questions as select 1 as record_id", "questions",
       "questions: the file holds a view of that name: what needs the table is unavailable\n", true},
      {"keystats an index", "create table other(record_id); create index KeyStats on other(record_id)", "keystats",
       "keystats: the file holds an index of that name: what needs the table is unavailable\n", true},
      {"settings a view", "create view settings as select 'lang' as name", "settings",
       "settings: the file holds a view of that name: what needs the table is unavailable\n", true},
      {"keystats a table of other columns", "create table keystats(x)", "keystats", "", true},
      {"records a view", "create view records as select 1 as id", "records", "", false},
      {"configs a view", "create view configs as select 'a' as user_name", "configs", "", false},
  };
  for (const Case& c : cases) {
    MakeFile(dbPassphrase.c_str(), c.sql);
    const std::string before = SchemaOf(c.table);
    {
      OutputCapture capture;
      ASSERT_EQ(OpenUserDatabaseAs("alice"), c.opens) << c.label << ": " << LastDatabaseError();
      if (c.opens) {
        EXPECT_EQ(capture.out(), c.line) << c.label;
      } else {
        EXPECT_NE(LastDatabaseError().find(std::string(c.table) + " already exists"), std::string::npos)
            << c.label << ": " << LastDatabaseError();
      }
    }
    if (c.opens) {
      EXPECT_EQ(StoredText("select group_concat(name) from (select name from sqlite_master where type='table' and "
                           "name in ('configs','records') order by name)"),
                "configs,records")
          << c.label;
      EXPECT_EQ(SchemaOf(c.table), before) << c.label << ": the object was changed";
      OutputCapture capture;
      Json::Value row;
      row["record_id"] = 1;
      row["keyname"] = "1";
      EXPECT_FALSE(TableInsert(c.table, row)) << c.label;
      Json::Value run;
      run["typedesc"] = "run";
      EXPECT_TRUE(TableInsert("records", run)) << c.label << ": " << LastDatabaseError();
    }
    userDb.close();
    std::filesystem::remove(dbPath());
  }
}

TEST_F(UserDatabaseTest, ForeignFilesAreRefusedAndLeftUntouched) {
  struct Case {
    const char* label;
    const char* key;
  };
  for (const Case c : {Case{"other passphrase", "not-the-passphrase"}, Case{"plain SQLite file", nullptr}}) {
    MakeFile(c.key, "create table keep(x); insert into keep values(1)");
    const std::string before = test::ReadFileBytes(dbPath());
    {
      OutputCapture capture;
      EXPECT_FALSE(OpenUserDatabaseAs("alice")) << c.label;
      const std::string expected =
          "open database error:UNKNOWN_ERROR[26]: file is encrypted or is not a database";
      EXPECT_EQ(LastDatabaseError(), expected) << c.label;
      EXPECT_EQ(capture.out(), "ERROR:" + expected + "\n") << c.label;
    }
    userDb.close();
    EXPECT_EQ(test::ReadFileBytes(dbPath()), before) << c.label;
    std::filesystem::remove(dbPath());
  }
}

TEST_F(UserDatabaseTest, UnopenableFileIsCantOpen) {
  std::filesystem::create_directory(dbPath());
  OutputCapture capture;
  EXPECT_FALSE(OpenUserDatabaseAs("alice"));
  EXPECT_EQ(LastDatabaseError(), "open database error:SQLITE_CANTOPEN[14]: unable to open database file");
}

// The interface's language as the page stores it, read quietly from the open
// database and, for a second instance, from the file on a read-only
// connection of its own: "" wherever there is none to read.
struct LanguageCase {
  const char* label;
  friend void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.label; }
  const char* sql;  // run after the program's own start, "" for nothing
  const char* stored;
};

class StoredLanguageTest : public UserDatabaseTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(StoredLanguageTest, ReadOpenAndFromTheFile) {
  const LanguageCase& c = GetParam();
  ASSERT_TRUE(OpenUserDatabaseAs("tester"));
  if (*c.sql) userDb.execCommand(c.sql);
  lastDbError = "earlier";
  OutputCapture capture;
  EXPECT_EQ(StoredLanguage(), c.stored);
  EXPECT_EQ(StoredLanguageAt(dbFileName, 100), c.stored);
  EXPECT_EQ(capture.out(), "");
  EXPECT_EQ(lastDbError, "earlier");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredLanguageTest,
    testing::Values(
        LanguageCase{"NothingStoredYet", "", ""},
        LanguageCase{"NoSettingsTable", "DROP TABLE settings;", ""},
        LanguageCase{"NoLanguageRow", "INSERT INTO settings VALUES('sounds','1');", ""},
        LanguageCase{"English", "INSERT INTO settings VALUES('lang','en');", "en"},
        LanguageCase{"Chinese", "INSERT INTO settings VALUES('lang','zh');", "zh"},
        LanguageCase{"NullValue", "INSERT INTO settings VALUES('lang',NULL);", ""},
        LanguageCase{"TableWithoutTheColumn", "DROP TABLE settings; CREATE TABLE settings(name TEXT PRIMARY KEY);", ""}),
    [](const testing::TestParamInfo<LanguageCase>& param) { return param.param.label; });

TEST_F(UserDatabaseTest, StoredLanguageOfNoFileCreatesNone) {
  EXPECT_EQ(StoredLanguage(), "") << "no database open";
  EXPECT_EQ(StoredLanguageAt("missing.db", 100), "");
  EXPECT_FALSE(std::filesystem::exists("missing.db"));
  MakeFile("another key", "CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT);"
                          "INSERT INTO settings VALUES('lang','en');");
  EXPECT_EQ(StoredLanguageAt(dbFileName, 100), "") << "a file of another key";
}

TEST_F(UserDatabaseTest, RunQueryFillsTheCallersQuery) {
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  SQLite3Query query;
  ASSERT_TRUE(RunQuery(query, "select user_name from configs"));
  ASSERT_FALSE(query.atEnd());
  EXPECT_STREQ(query.textValue(0), "alice");
}

TEST_F(UserDatabaseTest, RunQueryFailureRecordsItAndKeepsTheQuery) {
  ASSERT_TRUE(OpenUserDatabaseAs("alice"));
  SQLite3Query query;
  ASSERT_TRUE(RunQuery(query, "select diy_len from configs"));
  OutputCapture capture;
  EXPECT_FALSE(RunQuery(query, "select * from nothing"));
  const std::string expected = "execQuery error:SQLITE_ERROR[1]: no such table: nothing";
  EXPECT_EQ(LastDatabaseError(), expected);
  EXPECT_EQ(capture.out(), "ERROR:" + expected + "\n");
  EXPECT_EQ(query.intValue(0), 12);
}

}  // namespace
}  // namespace vorlix
