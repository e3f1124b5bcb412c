// The process-wide database state: the one connection, its file and
// passphrase, the last error line, and the start-up step that opens the file
// and creates what is missing.
#pragma once

#include <string>

#include "db/sqlite3_db.h"

namespace vorlix {

extern SQLite3DB userDb;
extern const std::string dbFileName;
extern const std::string dbPassphrase;
extern std::string lastDbError;

// When a portable program folder could not keep the history (see
// platform::UserDataFile::moved): the file opened instead, as the C runtime
// takes it, and why ("file" or "folder"); empty otherwise. The page says so
// in its window (getSysInfo), where a line on standard output is never seen.
struct DatabaseElsewhere {
  std::string path;
  std::string why;
};
extern DatabaseElsewhere dbElsewhere;

// A transaction begun on userDb, rolled back when its scope ends before
// Commit() (an exception on the way). A failed rollback is let go: SQLite
// rolled it back itself (a full disk, an I/O error), and the failure that
// ended the scope is the one to report.
class ScopedTransaction {
 public:
  ScopedTransaction();
  ~ScopedTransaction();
  ScopedTransaction(const ScopedTransaction&) = delete;
  ScopedTransaction& operator=(const ScopedTransaction&) = delete;

  void Commit();

 private:
  bool committed_ = false;
};

// Opens or creates userdata.db in the current folder with the configs and
// records tables and the program's own keystats, questions and settings
// tables (and their indexes), and writes the running account's name into
// configs.
bool OpenUserDatabase();
// The same for the file at `path` (as the C runtime takes it), in another folder.
bool OpenUserDatabaseAt(const std::string& path);
// The same with the account name given (narrow text).
bool OpenUserDatabaseAs(const std::string& userName, const std::string& path = dbFileName);

std::string LastDatabaseError();

// The interface's language as the page stores it (the `settings` row named
// "lang"), "" when there is none or it cannot be read. Read quietly: no
// diagnostic line, lastDbError untouched.
std::string StoredLanguage();
// The same from the file at `path`, read only on a connection of its own
// that waits at most `waitMs` for a writer: for a second instance, before
// (and without) opening the database as the program does. A missing file
// is not created.
std::string StoredLanguageAt(const std::string& path, int waitMs);

// Runs `sql` into `query`, which first releases what it held. On failure
// `query` is left as it was.
bool RunQuery(SQLite3Query& query, std::string sql);

// The shared failure path: lastDbError = prefix + message, and its line on
// standard output.
void RecordDatabaseError(const char* prefix, const SQLite3Exception& error);

}  // namespace vorlix
