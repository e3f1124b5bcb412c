// One connection to an encrypted SQLite database. No caching, no retries,
// no transactions of its own: each call is a short, fixed run of SQLite
// calls, and every failure raises SQLite3Exception.
#pragma once

#include "db/sqlite3_exception.h"
#include "db/sqlite3_query.h"
#include "db/sqlite3_statement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vorlix {

class SQLite3DB {
 public:
  static constexpr int kDefaultBusyTimeoutMs = 60000;

  SQLite3DB();
  SQLite3DB(const SQLite3DB&) = delete;
  SQLite3DB& operator=(const SQLite3DB&) = delete;
  // Closes; a refused close is ignored.
  virtual ~SQLite3DB();

  // Opens or creates the file; `key` (may be null) is applied before any
  // page is read, so a wrong key shows only at the first statement. Read
  // only, a missing file is an error and nothing is created.
  void open(const char* fileName, const char* key, bool readOnly = false);
  void close();
  bool isOpen() const { return handle != nullptr; }

  int execCommand(const char* sql);
  SQLite3Query execQuery(const char* sql);
  int execInt(const char* sql);
  SQLite3Statement prepare(const char* sql);
  void setBusyWait(int ms);

 private:
  void requireOpen() const;
  sqlite3_stmt* prepareHandle(const char* sql);

  sqlite3* handle;
  int busyTimeoutMs;
};

}  // namespace vorlix
