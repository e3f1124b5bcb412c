// The prepared statement: bind, execute (which resets it at once), again.
#include "db/sqlite3_statement.h"

#include "db/sqlite3_exception.h"
#include "db/sqlite3_internal.h"

namespace vorlix {

using detail::ErrorText;

void detail::StatementFinalizer::operator()(sqlite3_stmt* vm) const noexcept { sqlite3_finalize(vm); }

SQLite3Statement::SQLite3Statement(sqlite3* connection, sqlite3_stmt* statement)
    : db(connection), vm(statement) {}

void SQLite3Statement::bindText(int param, const char* text) {
  requireVm();
  // SQLITE_TRANSIENT: SQLite copies the text, the caller's buffer may go.
  const int rc = sqlite3_bind_text(vm.get(), param, text, -1, SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) throw SQLite3Exception(rc, "Error binding string param");
}

void SQLite3Statement::bindInt(int param, int value) {
  requireVm();
  const int rc = sqlite3_bind_int(vm.get(), param, value);
  if (rc != SQLITE_OK) throw SQLite3Exception(rc, "Error binding int param");
}

void SQLite3Statement::bindReal(int param, double value) {
  requireVm();
  const int rc = sqlite3_bind_double(vm.get(), param, value);
  if (rc != SQLITE_OK) throw SQLite3Exception(rc, "Error binding double param");
}

int SQLite3Statement::execute() {
  if (!db) throw SQLite3Exception(SQLite3Exception::kLayerError, detail::kDatabaseNotOpen);
  requireVm();
  const int rc = sqlite3_step(vm.get());
  if (rc == SQLITE_DONE) {
    const int changed = sqlite3_changes(db);
    const int resetRc = sqlite3_reset(vm.get());
    if (resetRc != SQLITE_OK) throw SQLite3Exception(resetRc, ErrorText(db));
    return changed;
  }
  // The reset reports the step's failure and readies the statement for reuse.
  const int resetRc = sqlite3_reset(vm.get());
  throw SQLite3Exception(resetRc, ErrorText(db));
}

void SQLite3Statement::reset() {
  if (!vm) return;
  const int rc = sqlite3_reset(vm.get());
  if (rc != SQLITE_OK) throw SQLite3Exception(rc, ErrorText(db));
}

void SQLite3Statement::finalize() {
  if (!vm) return;
  // sqlite3_finalize releases the statement whatever it reports.
  const int rc = sqlite3_finalize(vm.release());
  if (rc != SQLITE_OK) throw SQLite3Exception(rc, ErrorText(db));
}

void SQLite3Statement::requireVm() const {
  if (!vm) throw SQLite3Exception(SQLite3Exception::kLayerError, detail::kNullVm);
}

}  // namespace vorlix
