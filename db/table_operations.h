// Generic table access for the page's scripts. Table names, select lists,
// conditions and order texts are SQL fragments placed into the statement as
// they are; running them is the point. Row values are always bound.
#pragma once

#include <json/value.h>

#include <string>

namespace vorlix {

// Rows as a JSON array text; "[]" for no row and on failure.
std::string TableQuery(std::string table, std::string fields, std::string where, std::string order);
// The first row as a JSON object text; "{}" for no row and on failure.
std::string TableGetOne(std::string table, std::string fields, std::string where);
// -1 on failure.
int TableCount(std::string table, std::string where);
// true when the statement ran, whether or not it changed a row.
bool TableInsert(std::string table, Json::Value row);
bool TableUpdate(std::string table, Json::Value row, std::string where);
bool TableDelete(std::string table, std::string where);

// A JSON array of steps run in one transaction, all or none:
//   {"insert": table, "row": {...}}, optionally with "parent": column, which
//     then takes the id of the batch's first inserted row;
//   {"delete": table, "match": {column: value, ...}}, the rows equal in every
//     member ("match" left out: every row).
// Names must be plain SQL names and every value is bound. Answers the first
// inserted row's id, 0 when the batch inserted none, -1 on failure (nothing
// of the batch is then stored).
int TableBatch(Json::Value steps);

}  // namespace vorlix
