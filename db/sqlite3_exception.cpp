// The database layer's exception: formats its message once, when raised, so
// it survives the next SQLite call overwriting the library's own error text.
#include "db/sqlite3_exception.h"

#include <sqlite3.h>

namespace vorlix {

namespace {

char* CopyMessage(const char* source) { return source ? sqlite3_mprintf("%s", source) : nullptr; }

}  // namespace

SQLite3Exception::SQLite3Exception(int errorCode, const char* text)
    : code(errorCode),
      message(sqlite3_mprintf("%s[%d]: %s", codeName(errorCode), errorCode, text ? text : "")) {}

SQLite3Exception::SQLite3Exception(const SQLite3Exception& other)
    : code(other.code), message(CopyMessage(other.message)) {}

SQLite3Exception& SQLite3Exception::operator=(const SQLite3Exception& other) {
  if (this != &other) {
    char* copy = CopyMessage(other.message);
    sqlite3_free(message);
    message = copy;
    code = other.code;
  }
  return *this;
}

SQLite3Exception::~SQLite3Exception() { sqlite3_free(message); }

const char* SQLite3Exception::codeName(int code) {
  switch (code) {
    case 0:
      return "SQLITE_OK";
    case 1:
      return "SQLITE_ERROR";
    case 2:
      return "SQLITE_INTERNAL";
    case 3:
      return "SQLITE_PERM";
    case 4:
      return "SQLITE_ABORT";
    case 5:
      return "SQLITE_BUSY";
    case 6:
      return "SQLITE_LOCKED";
    case 7:
      return "SQLITE_NOMEM";
    case 8:
      return "SQLITE_READONLY";
    case 9:
      return "SQLITE_INTERRUPT";
    case 10:
      return "SQLITE_IOERR";
    case 11:
      return "SQLITE_CORRUPT";
    case 12:
      return "SQLITE_NOTFOUND";
    case 13:
      return "SQLITE_FULL";
    case 14:
      return "SQLITE_CANTOPEN";
    case 15:
      return "SQLITE_PROTOCOL";
    case 16:
      return "SQLITE_EMPTY";
    case 17:
      return "SQLITE_SCHEMA";
    case 18:
      return "SQLITE_TOOBIG";
    case 19:
      return "SQLITE_CONSTRAINT";
    case 20:
      return "SQLITE_MISMATCH";
    case 21:
      return "SQLITE_MISUSE";
    case 22:
      return "SQLITE_NOLFS";
    case 23:
      return "SQLITE_AUTH";
    case 24:
      return "SQLITE_FORMAT";
    case 25:
      return "SQLITE_RANGE";
    // 26 (encrypted or not a database) has no entry and falls to the default.
    case 100:
      return "SQLITE_ROW";
    case 101:
      return "SQLITE_DONE";
    case kLayerError:
      return "CPPSQLITE_ERROR";
    default:
      return "UNKNOWN_ERROR";
  }
}

}  // namespace vorlix
