// How a JSON row becomes bound parameters, shared by the table operations
// that write rows.
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "db/sqlite3_statement.h"

namespace vorlix {

// The row's member names in ascending byte order (none for null); raises
// SQLite3Exception for a row that is no object, or a member no column can
// hold (array, object, integer outside 32 bits).
std::vector<std::string> BindableMemberNames(const Json::Value& row);

// Binds one member's value as the stored files hold it.
void BindRowMember(SQLite3Statement& statement, int param, const Json::Value& value);

}  // namespace vorlix
