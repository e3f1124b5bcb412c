// userdata.db: open with the passphrase or create its tables.
#include "db/user_database.h"

#include <cstdio>

#include "bridge/account_name.h"
#include "bridge/text_conversion.h"
#include "db/passphrase.h"

namespace vorlix {

SQLite3DB userDb;
const std::string dbFileName = "userdata.db";
const std::string dbPassphrase = VORLIX_DB_PASSPHRASE_VALUE;
std::string lastDbError;
DatabaseElsewhere dbElsewhere;

namespace {

// The tables as existing userdata.db files hold them. The spellings
// "backgroud" (a column the page reads and writes by that name) and
// "INTERGER" (a type name SQLite takes for a numeric column) are the stored
// files' own: mending them would split new files from old ones and from the
// page's queries, so they stay.
const char* const kCreateConfigs =
    "CREATE TABLE configs(user_name varchar(32), backgroud_switch INTEGER, backgroud INTEGER, "
    "diy_len INTERGER, user_bgimg varchar(256), definenums TEXT, piaoname varchar(64))";

const char* const kCreateRecords =
    "CREATE TABLE records(id INTEGER PRIMARY KEY AUTOINCREMENT, date_time DATETIME DEFAULT "
    "(datetime(CURRENT_TIMESTAMP,'localtime')), category INTERGER, totalsec INTERGER, speed REAL, "
    "rate REAL, score REAL, totalnum INTERGER, errnum INTERGER, bknum INTERGER, errstr TEXT, "
    "typedesc TEXT, piaonum INTERGER DEFAULT 0)";

// The page's per-key figures of each run (one row per key used, and one per
// tenth of the run), a table of this program's own: an older program never
// reads it, and an older file gains it at its next start.
const char* const kCreateKeystats =
    "CREATE TABLE keystats(id INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER NOT NULL, "
    "keyname TEXT NOT NULL, count INTEGER DEFAULT 0, errnum INTEGER DEFAULT 0, extra INTEGER DEFAULT 0, "
    "timed INTEGER DEFAULT 0, totalms INTEGER DEFAULT 0, typed TEXT DEFAULT '')";

// The questions of each voucher-flipping run (one row per question handed
// in): its line and pages, the right total and the one handed in, as typed
// ("1234.50"), and the pages that were wrong, blank-separated. A table of
// this program's own, as keystats: older programs never read it, older
// files gain it at their next start.
const char* const kCreateQuestions =
    "CREATE TABLE questions(id INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER NOT NULL, num INTEGER, "
    "line INTEGER, first_page INTEGER, last_page INTEGER, answer TEXT, entered TEXT, seconds REAL, "
    "wrong TEXT DEFAULT '')";

// The page's settings that configs has no column for, one row each under
// the page's own key ("lang" holds "zh" or "en"). A table of this program's
// own: older programs never read it.
const char* const kCreateSettings = "CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT)";

// The selects the page runs on every history view and after every run:
// a run's key rows and the recent window, the days of the progress chart
// and the home screen, the best of each kind (and of each kind's row
// length), a flipping run's questions. Those on records are partial, on a
// condition true of every row that only the page's own selects state
// ("id IS id", webapp/js/model/progress.js): no other select can meet
// them, so a select without an order text still reads the table in its
// own order, and a damaged table page fails it, as before there were
// indexes; and no count(*) is answered from them. A partial index without
// functions, an older SQLite reads too.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS keystats_record ON keystats(record_id)",
    "CREATE INDEX IF NOT EXISTS questions_record ON questions(record_id)",
    "CREATE INDEX IF NOT EXISTS records_by_date ON records(date_time) WHERE id IS id",
    "CREATE INDEX IF NOT EXISTS records_by_kind ON records(category,typedesc,score) WHERE id IS id",
};

// The indexes on records that the edition before made, which any select
// could meet: older files get the table's own order back.
const char* const kFormerIndexes[] = {
    "DROP INDEX IF EXISTS records_date_time",
    "DROP INDEX IF EXISTS records_category_score",
    "DROP INDEX IF EXISTS records_kind_score",
};

// A statement whose failure is no failure of the start.
bool OptionalStep(const char* sql) {
  try {
    userDb.execCommand(sql);
    return true;
  } catch (const SQLite3Exception&) {
    return false;
  }
}

bool TableExists(const char* name) {
  char sql[256];
  std::snprintf(sql, sizeof sql,
                "select count(*) from sqlite_master where type='table' and lower(name)=lower('%s')",
                name);
  return userDb.execInt(sql) > 0;
}

// The program's own tables are made where their name is free. A view or an
// index of that name, or a table of other columns, made by something else,
// stays as it is and the start goes on, as it did for the older program
// that never made them; what needs the table fails with its failure value.
void MakeOwnTable(const char* name, const char* create) {
  char sql[256];
  std::snprintf(sql, sizeof sql,
                "select type from sqlite_master where type in ('table','view','index') and lower(name)=lower('%s')",
                name);
  SQLite3Query taken = userDb.execQuery(sql);
  if (taken.atEnd()) {
    userDb.execCommand(create);
    return;
  }
  const char* type = taken.textValue("type");
  if (type && std::string(type) != "table") {
    std::printf("%s: the file holds %s %s of that name: what needs the table is unavailable\n", name,
                std::string(type) == "index" ? "an" : "a", type);
  }
}

std::string FirstConfigRow() {
  // The voucher name's default is stored in the ANSI code page.
  return "INSERT INTO configs(user_name,backgroud_switch,backgroud,diy_len,user_bgimg,definenums,"
         "piaoname) VALUES (?,10,0,12,'','','" +
         NarrowFromUtf8("中国人民银行") + "')";
}

}  // namespace

ScopedTransaction::ScopedTransaction() { userDb.execCommand("BEGIN"); }

ScopedTransaction::~ScopedTransaction() {
  if (committed_) return;
  try {
    userDb.execCommand("ROLLBACK");
  } catch (...) {
  }
}

void ScopedTransaction::Commit() {
  userDb.execCommand("COMMIT");
  committed_ = true;
}

void RecordDatabaseError(const char* prefix, const SQLite3Exception& error) {
  // The message is missing when memory ran out as it was formatted.
  const char* message = error.getMessage();
  lastDbError = std::string(prefix) + (message ? message : "");
  std::printf("ERROR:%s\n", lastDbError.c_str());
}

bool OpenUserDatabase() { return OpenUserDatabaseAs(AccountNameText()); }

bool OpenUserDatabaseAt(const std::string& path) { return OpenUserDatabaseAs(AccountNameText(), path); }

bool OpenUserDatabaseAs(const std::string& userName, const std::string& path) {
  try {
    userDb.open(path.c_str(), dbPassphrase.c_str());
    // The rollback journal (DELETE mode) commits a transaction by removing
    // the journal; only EXTRA syncs the folder after that, so that a power
    // cut soon after cannot bring the journal back and undo a change the
    // page was told was stored. Every commit is synced before it returns.
    userDb.execCommand("PRAGMA synchronous=EXTRA");
    // The schema and its first row in one transaction: a cut part-way
    // through the first start must not leave configs without its row,
    // which no later start would add.
    ScopedTransaction transaction;
    if (TableExists("configs")) {
      SQLite3Statement update = userDb.prepare("UPDATE configs SET user_name=?");
      update.bindText(1, userName.c_str());
      update.execute();
    } else {
      userDb.execCommand(kCreateConfigs);
      SQLite3Statement insert = userDb.prepare(FirstConfigRow().c_str());
      insert.bindText(1, userName.c_str());
      insert.execute();
    }
    if (!TableExists("records")) userDb.execCommand(kCreateRecords);
    MakeOwnTable("keystats", kCreateKeystats);
    MakeOwnTable("questions", kCreateQuestions);
    MakeOwnTable("settings", kCreateSettings);
    transaction.Commit();
    // Only speed depends on the indexes: they are made (and former ones
    // dropped) after the schema, in a transaction of their own whose
    // failures are no failure of the start. A file whose records table
    // lacks a column (made by something else) opens without that index; a
    // damaged page that a step meets undoes the steps before it and the
    // file opens as it was.
    OptionalStep("BEGIN");
    for (const char* former : kFormerIndexes) OptionalStep(former);
    for (const char* index : kIndexes) OptionalStep(index);
    if (!OptionalStep("COMMIT")) OptionalStep("ROLLBACK");
    return true;
  } catch (const SQLite3Exception& e) {
    RecordDatabaseError("open database error:", e);
    return false;
  }
}

std::string LastDatabaseError() { return lastDbError; }

namespace {

std::string LanguageFrom(SQLite3DB& db) {
  try {
    SQLite3Query row = db.execQuery("SELECT value FROM settings WHERE name='lang'");
    if (row.atEnd() || row.columnCount() < 1) return std::string();
    const char* value = row.textValue(0);
    return value ? std::string(value) : std::string();
  } catch (const SQLite3Exception&) {
    return std::string();  // no settings table yet, a damaged file: the default language
  }
}

}  // namespace

std::string StoredLanguage() { return userDb.isOpen() ? LanguageFrom(userDb) : std::string(); }

std::string StoredLanguageAt(const std::string& path, int waitMs) {
  SQLite3DB db;
  try {
    db.open(path.c_str(), dbPassphrase.c_str(), true);
    db.setBusyWait(waitMs);
  } catch (const SQLite3Exception&) {
    return std::string();
  }
  return LanguageFrom(db);
}

bool RunQuery(SQLite3Query& query, std::string sql) {
  try {
    query = userDb.execQuery(sql.c_str());
    return true;
  } catch (const SQLite3Exception& e) {
    RecordDatabaseError("execQuery error:", e);
    return false;
  }
}

}  // namespace vorlix
