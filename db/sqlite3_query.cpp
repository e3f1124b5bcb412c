// The result cursor: one statement stepped forward row by row. Every read
// checks the statement and the column first, so a bad column number is the
// layer's error and never SQLite's.
#include "db/sqlite3_query.h"

#include <cstring>

#include "db/sqlite3_exception.h"
#include "db/sqlite3_internal.h"

namespace vorlix {

using detail::ErrorText;

namespace {

constexpr const char kBadIndex[] = "Invalid field index requested";
constexpr const char kBadName[] = "Invalid field name requested";

}  // namespace

SQLite3Query::SQLite3Query(sqlite3* connection, sqlite3_stmt* statement, bool atEndOfRows)
    : db(connection), vm(statement), endReached(atEndOfRows), columns(sqlite3_column_count(statement)) {}

int SQLite3Query::columnCount() const {
  requireVm();
  return columns;
}

bool SQLite3Query::atEnd() const {
  requireVm();
  return endReached;
}

int SQLite3Query::columnIndex(const char* name) const {
  requireVm();
  if (name) {
    for (int col = 0; col < columns; ++col) {
      const char* columnNameText = sqlite3_column_name(vm.get(), col);
      if (columnNameText && std::strcmp(columnNameText, name) == 0) return col;
    }
  }
  throw SQLite3Exception(SQLite3Exception::kLayerError, kBadName);
}

const char* SQLite3Query::columnName(int col) const {
  requireVm();
  checkColumn(col);
  // Null only when the name's copy could not be made: no name to go on with.
  const char* name = sqlite3_column_name(vm.get(), col);
  if (!name) throw SQLite3Exception(SQLITE_NOMEM, "out of memory");
  return name;
}

int SQLite3Query::columnType(int col) const {
  requireVm();
  checkColumn(col);
  return sqlite3_column_type(vm.get(), col);
}

int SQLite3Query::intValue(int col) const {
  if (columnType(col) == SQLITE_NULL) return 0;
  return sqlite3_column_int(vm.get(), col);
}

int SQLite3Query::intValue(const char* name) const { return intValue(columnIndex(name)); }

double SQLite3Query::realValue(int col, double nullValue) const {
  if (columnType(col) == SQLITE_NULL) return nullValue;
  return sqlite3_column_double(vm.get(), col);
}

double SQLite3Query::realValue(const char* name, double nullValue) const {
  return realValue(columnIndex(name), nullValue);
}

const char* SQLite3Query::textValue(int col) const {
  static const char kEmpty[] = "";
  if (columnType(col) == SQLITE_NULL) return kEmpty;
  if (const unsigned char* text = sqlite3_column_text(vm.get(), col)) return reinterpret_cast<const char*>(text);
  // A number's text is made on demand, and that can fail: the read fails
  // then, rather than handing on a missing text.
  if (sqlite3_errcode(db) == SQLITE_NOMEM) throw SQLite3Exception(SQLITE_NOMEM, "out of memory");
  return kEmpty;
}

const char* SQLite3Query::textValue(const char* name) const { return textValue(columnIndex(name)); }

void SQLite3Query::next() {
  requireVm();
  // Stepping a finished statement would restart it from the first row.
  if (endReached) return;
  const int rc = sqlite3_step(vm.get());
  if (rc == SQLITE_DONE) {
    endReached = true;
    return;
  }
  if (rc == SQLITE_ROW) return;
  const int finalizeRc = sqlite3_finalize(vm.release());
  throw SQLite3Exception(finalizeRc, ErrorText(db));
}

void SQLite3Query::finalize() {
  if (!vm) return;
  // sqlite3_finalize releases the statement whatever it reports.
  const int rc = sqlite3_finalize(vm.release());
  if (rc != SQLITE_OK) throw SQLite3Exception(rc, ErrorText(db));
}

void SQLite3Query::requireVm() const {
  if (!vm) throw SQLite3Exception(SQLite3Exception::kLayerError, detail::kNullVm);
}

void SQLite3Query::checkColumn(int col) const {
  if (col < 0 || col > columns - 1) {
    throw SQLite3Exception(SQLite3Exception::kLayerError, kBadIndex);
  }
}

}  // namespace vorlix
