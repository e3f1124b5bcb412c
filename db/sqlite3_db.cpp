// The connection class: each operation is a short, fixed run of SQLite calls.
#include "db/sqlite3_db.h"

#include <cstring>

#include "db/sqlite3_internal.h"

namespace vorlix {

using detail::ErrorText;

SQLite3DB::SQLite3DB() : handle(nullptr), busyTimeoutMs(kDefaultBusyTimeoutMs) {}

SQLite3DB::~SQLite3DB() {
  try {
    close();
  } catch (...) {
    // A destructor must not raise; a refused close leaves the handle to the OS.
  }
}

void SQLite3DB::open(const char* fileName, const char* key, bool readOnly) {
  close();  // a second open must not leak the first connection
  // SQLite hands back a handle even when the open fails; it is stored first
  // so that close() releases it.
  const int rc = readOnly ? sqlite3_open_v2(fileName, &handle, SQLITE_OPEN_READONLY, nullptr)
                          : sqlite3_open(fileName, &handle);
  if (rc != SQLITE_OK) throw SQLite3Exception(rc, ErrorText(handle));
  if (key) {
    const int keyRc = sqlite3_key(handle, key, static_cast<int>(std::strlen(key)));
    if (keyRc != SQLITE_OK) throw SQLite3Exception(keyRc, ErrorText(handle));
  }
  setBusyWait(busyTimeoutMs);
}

void SQLite3DB::close() {
  if (!handle) return;
  if (sqlite3_close(handle) != SQLITE_OK) {
    // Refused while a statement is alive; the connection stays usable.
    throw SQLite3Exception(SQLite3Exception::kLayerError, "Unable to close database");
  }
  handle = nullptr;
}

int SQLite3DB::execCommand(const char* sql) {
  requireOpen();
  char* errorText = nullptr;
  const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &errorText);
  if (rc != SQLITE_OK) {
    // The exception keeps its own copy, so the text can be released first.
    SQLite3Exception error(rc, errorText);
    sqlite3_free(errorText);
    throw error;
  }
  return sqlite3_changes(handle);
}

SQLite3Query SQLite3DB::execQuery(const char* sql) {
  requireOpen();
  sqlite3_stmt* vm = prepareHandle(sql);
  const int rc = sqlite3_step(vm);
  if (rc == SQLITE_DONE) return SQLite3Query(handle, vm, true);
  if (rc == SQLITE_ROW) return SQLite3Query(handle, vm, false);
  // With prepare_v2 the finalize result is the step's error code.
  const int finalizeRc = sqlite3_finalize(vm);
  throw SQLite3Exception(finalizeRc, ErrorText(handle));
}

int SQLite3DB::execInt(const char* sql) {
  SQLite3Query query = execQuery(sql);
  if (query.atEnd() || query.columnCount() < 1) {
    throw SQLite3Exception(SQLite3Exception::kLayerError, "Invalid scalar query");
  }
  const int value = query.intValue(0);
  query.finalize();
  return value;
}

SQLite3Statement SQLite3DB::prepare(const char* sql) {
  requireOpen();
  sqlite3_stmt* vm = prepareHandle(sql);
  return SQLite3Statement(handle, vm);
}

void SQLite3DB::setBusyWait(int ms) {
  busyTimeoutMs = ms;
  // Before open the value is only stored; open applies it.
  if (handle) sqlite3_busy_timeout(handle, ms);
}

void SQLite3DB::requireOpen() const {
  if (!handle) throw SQLite3Exception(SQLite3Exception::kLayerError, detail::kDatabaseNotOpen);
}

sqlite3_stmt* SQLite3DB::prepareHandle(const char* sql) {
  requireOpen();
  sqlite3_stmt* vm = nullptr;
  const char* tail = nullptr;  // whatever follows the first statement is ignored
  const int rc = sqlite3_prepare_v2(handle, sql, -1, &vm, &tail);
  if (rc != SQLITE_OK) throw SQLite3Exception(rc, ErrorText(handle));
  return vm;
}

}  // namespace vorlix
