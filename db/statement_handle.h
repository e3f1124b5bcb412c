// What a query and a statement hold: the statement, finalised when they are
// dropped, and the connection it was made on. A move leaves the source with
// neither, so that every later call on it is refused.
#pragma once

#include <memory>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace vorlix::detail {

// Finalises a statement dropped without finalize(); its error has no one to
// report to and is let go.
struct StatementFinalizer {
  void operator()(sqlite3_stmt* vm) const noexcept;
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The connection, borrowed: never closed here.
class ConnectionRef {
 public:
  ConnectionRef() = default;
  explicit ConnectionRef(sqlite3* db) : db_(db) {}
  ConnectionRef(ConnectionRef&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  ConnectionRef& operator=(ConnectionRef&& other) noexcept {
    db_ = std::exchange(other.db_, nullptr);  // a move onto itself keeps it
    return *this;
  }
  operator sqlite3*() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace vorlix::detail
