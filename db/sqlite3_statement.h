// A compiled statement with bound parameters (numbered from 1). Executing
// resets it, so it may be bound and executed again.
#pragma once

#include "db/statement_handle.h"

namespace vorlix {

class SQLite3Statement {
 public:
  SQLite3Statement(SQLite3Statement&& other) noexcept = default;
  // Releases the statement held (errors swallowed), then takes the other's;
  // the other is left without one.
  SQLite3Statement& operator=(SQLite3Statement&& other) noexcept = default;
  SQLite3Statement(const SQLite3Statement&) = delete;
  SQLite3Statement& operator=(const SQLite3Statement&) = delete;
  virtual ~SQLite3Statement() = default;

  void bindText(int param, const char* text);
  void bindInt(int param, int value);
  void bindReal(int param, double value);
  // Steps once; the changed-row count of a completed statement.
  int execute();
  void reset();
  void finalize();

 private:
  friend class SQLite3DB;
  SQLite3Statement(sqlite3* db, sqlite3_stmt* vm);
  void requireVm() const;

  detail::ConnectionRef db;
  detail::StatementHandle vm;
};

}  // namespace vorlix
