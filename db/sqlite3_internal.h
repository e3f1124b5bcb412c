// Helpers shared by the database classes' sources; not part of the layer's
// interface.
#pragma once

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1  // declares sqlite3_key in SQLCipher's header
#endif
#include <sqlite3.h>

namespace vorlix::detail {

// The layer's own failure texts (raised with code 1000).
inline constexpr const char kDatabaseNotOpen[] = "Database not open";
inline constexpr const char kNullVm[] = "Null Virtual Machine pointer";

// SQLite may give no text (out of memory); the exception then carries "".
inline const char* ErrorText(sqlite3* db) {
  const char* text = sqlite3_errmsg(db);
  return text ? text : "";
}

}  // namespace vorlix::detail
