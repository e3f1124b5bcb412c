// The result text of TableQuery and TableGetOne as it was made before the
// rows were written straight from the query: one Json::Value per row through
// JsonToText. Kept only as the reference the direct writer is compared with.
#pragma once

#include <json/value.h>

#include <string>

#include "bridge/json_text.h"
#include "db/user_database.h"

namespace vorlix::test {

inline Json::Value ReferenceColumnValue(const SQLite3Query& query, int col) {
  switch (query.columnType(col)) {
    case 1:
      return Json::Value(query.intValue(col));
    case 2:
      return Json::Value(query.realValue(col, 0.0));
    default:
      return Json::Value(query.textValue(col));
  }
}

inline Json::Value ReferenceRow(const SQLite3Query& query) {
  Json::Value row(Json::objectValue);
  for (int col = 0; col < query.columnCount(); ++col) row[query.columnName(col)] = ReferenceColumnValue(query, col);
  return row;
}

// Runs `sql` on userDb: every row as TableQuery gave it, or with `firstOnly`
// the first row as TableGetOne gave it. JsonToText prints its line.
inline std::string ReferenceRowText(const std::string& sql, bool firstOnly) {
  try {
    SQLite3Query query = userDb.execQuery(sql.c_str());
    if (firstOnly) return query.atEnd() ? "{}" : JsonToText(ReferenceRow(query));
    Json::Value rows(Json::arrayValue);
    for (; !query.atEnd(); query.next()) rows.append(ReferenceRow(query));
    return rows.empty() ? "[]" : JsonToText(rows);
  } catch (const SQLite3Exception&) {
    return firstOnly ? "{}" : "[]";
  }
}

}  // namespace vorlix::test
