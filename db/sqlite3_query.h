// A forward-only cursor over the rows of one statement. Texts it returns
// belong to the statement: valid until the next next(), or finalize().
#pragma once

#include "db/statement_handle.h"

namespace vorlix {

class SQLite3Query {
 public:
  SQLite3Query() = default;
  SQLite3Query(SQLite3Query&& other) noexcept = default;
  // Releases the statement held (errors swallowed), then takes the other's;
  // the other is left without one.
  SQLite3Query& operator=(SQLite3Query&& other) noexcept = default;
  SQLite3Query(const SQLite3Query&) = delete;
  SQLite3Query& operator=(const SQLite3Query&) = delete;
  virtual ~SQLite3Query() = default;

  int columnCount() const;
  bool atEnd() const;
  int columnIndex(const char* name) const;
  const char* columnName(int col) const;
  int columnType(int col) const;

  int intValue(int col) const;
  int intValue(const char* name) const;
  double realValue(int col, double nullValue) const;
  double realValue(const char* name, double nullValue) const;
  const char* textValue(int col) const;
  const char* textValue(const char* name) const;

  void next();
  void finalize();

 private:
  friend class SQLite3DB;
  SQLite3Query(sqlite3* db, sqlite3_stmt* vm, bool endReached);
  void requireVm() const;
  void checkColumn(int col) const;

  detail::ConnectionRef db;
  detail::StatementHandle vm;
  bool endReached = true;
  int columns = 0;
};

}  // namespace vorlix
