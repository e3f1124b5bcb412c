// The six table operations over the process-wide connection.
#include "db/table_operations.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bridge/json_text.h"
#include "db/table_rows.h"
#include "db/user_database.h"

namespace vorlix {
namespace {

std::string WithClause(std::string sql, const char* keyword, const std::string& fragment) {
  if (!fragment.empty()) sql += keyword + fragment;
  return sql;
}

// A result row as the text JsonToText makes of its JSON object, written
// straight from the query instead of through a Json::Value per row. The
// members are the columns' names in ascending byte order, a repeated name
// holding the later column's value; they are the same for every row, so
// their quoted names are made once.
class RowText {
 public:
  explicit RowText(const SQLite3Query& query) {
    std::map<std::string, int> columns;  // std::string orders by unsigned bytes, as the JSON library does
    for (int col = 0; col < query.columnCount(); ++col) columns[query.columnName(col)] = col;
    for (const auto& [name, col] : columns) {
      std::string prefix(members_.empty() ? "{" : ",");
      AppendJsonString(prefix, name);
      prefix += ':';
      members_.push_back({std::move(prefix), col});
    }
  }

  void Append(const SQLite3Query& query, std::string& out) const {
    if (members_.empty()) {
      out += "{}";
      return;
    }
    for (const Member& member : members_) {
      out += member.prefix;
      // Decided per row by the value's storage type.
      switch (query.columnType(member.col)) {
        case 1:
          AppendJsonInt(out, query.intValue(member.col));
          break;
        case 2:
          AppendJsonReal(out, query.realValue(member.col, 0.0));
          break;
        default:
          // Text, a blob up to its first zero byte, and NULL as "".
          AppendJsonString(out, query.textValue(member.col));
          break;
      }
    }
    out += '}';
  }

 private:
  struct Member {
    std::string prefix;  // {"name": or ,"name":
    int col;
  };
  std::vector<Member> members_;
};

// A row the statement cannot take is refused before anything is prepared.
[[noreturn]] void RefuseRow(const std::string& why) {
  throw SQLite3Exception(SQLite3Exception::kLayerError, why.c_str());
}

}  // namespace

std::vector<std::string> BindableMemberNames(const Json::Value& row) {
  if (row.isNull()) return {};
  if (!row.isObject()) RefuseRow("the row is not a JSON object");
  std::vector<std::string> names = row.getMemberNames();  // ascending byte order
  for (const std::string& name : names) {
    const Json::Value& value = row[name];
    if (value.isArray() || value.isObject()) {
      RefuseRow("member \"" + name + "\" is an array or object and has no column value");
    }
    const bool integer = value.type() == Json::intValue || value.type() == Json::uintValue;
    if (integer && !value.isInt()) {
      RefuseRow("member \"" + name + "\" is an integer outside the 32-bit range");
    }
  }
  return names;
}

namespace {

// Reals go through single precision, as the values in existing files were
// stored: a run stored now reads back with the same digits as an older one.
// Rounded as IEEE narrowing does. Above FLT_MAX the conversion is spelt
// out, C++ leaving it to the implementation: up to half a unit above it a
// value rounds down to it, from the halfway point on (a tie goes to the
// even neighbour, 2^128) it overflows.
double AsStoredReal(double value) {
  constexpr double kHalfwayPastFltMax = 0x1.ffffffp127;
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
    return std::copysign(std::fabs(value) < kHalfwayPastFltMax ? FLT_MAX : HUGE_VAL, value);
  }
  return static_cast<double>(static_cast<float>(value));
}

}  // namespace

void BindRowMember(SQLite3Statement& statement, int param, const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
      statement.bindInt(param, value.asInt());
      break;
    case Json::realValue:
      statement.bindReal(param, AsStoredReal(value.asDouble()));
      break;
    case Json::stringValue:
      statement.bindText(param, value.asCString());
      break;
    case Json::booleanValue:
      statement.bindText(param, value.asBool() ? "true" : "false");
      break;
    default:
      statement.bindText(param, "");
      break;
  }
}

namespace {

void RunBound(const std::string& sql, const Json::Value& row, const std::vector<std::string>& names) {
  std::printf("SQL: %s\n", sql.c_str());
  SQLite3Statement statement = userDb.prepare(sql.c_str());
  int param = 1;
  for (const std::string& name : names) BindRowMember(statement, param++, row[name]);
  statement.execute();
  statement.reset();
  statement.finalize();
}

std::string Joined(const std::vector<std::string>& names, const char* each) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ",";
    out += names[i] + each;
  }
  return out;
}

}  // namespace

std::string TableQuery(std::string table, std::string fields, std::string where, std::string order) {
  const std::string sql = WithClause(WithClause("SELECT " + fields + " FROM " + table, " WHERE ", where),
                                     " ORDER BY ", order);
  std::printf("TableQuery: %s\n", sql.c_str());
  try {
    SQLite3Query query = userDb.execQuery(sql.c_str());
    if (query.atEnd()) return "[]";
    const RowText row(query);
    std::string text = "[";
    while (!query.atEnd()) {
      if (text.size() > 1) text += ',';
      row.Append(query, text);
      query.next();
    }
    text += ']';
    PrintJsonLine(text);
    return text;
  } catch (const SQLite3Exception& e) {
    RecordDatabaseError("execQuery database error:", e);
    return "[]";
  }
}

std::string TableGetOne(std::string table, std::string fields, std::string where) {
  const std::string sql = WithClause("SELECT " + fields + " FROM " + table, " WHERE ", where);
  std::printf("TableGetOne: %s\n", sql.c_str());
  try {
    SQLite3Query query = userDb.execQuery(sql.c_str());
    if (query.atEnd()) return "{}";
    std::string text;
    RowText(query).Append(query, text);
    PrintJsonLine(text);
    return text;
  } catch (const SQLite3Exception& e) {
    RecordDatabaseError("execQuery database error:", e);
    return "{}";
  }
}

int TableCount(std::string table, std::string where) {
  const std::string sql = WithClause("SELECT count(*) FROM " + table, " WHERE ", where);
  std::printf("TableCount: %s\n", sql.c_str());
  try {
    return userDb.execInt(sql.c_str());
  } catch (const SQLite3Exception& e) {
    RecordDatabaseError("execQuery database error:", e);
    return -1;
  }
}

bool TableDelete(std::string table, std::string where) {
  const std::string sql = WithClause("DELETE FROM " + table, " WHERE ", where);
  std::printf("TableDelete: %s\n", sql.c_str());
  try {
    userDb.execCommand(sql.c_str());
    return true;
  } catch (const SQLite3Exception& e) {
    RecordDatabaseError("execQuery database error:", e);
    return false;
  }
}

bool TableInsert(std::string table, Json::Value row) {
  try {
    const std::vector<std::string> names = BindableMemberNames(row);
    std::string marks;
    for (std::size_t i = 0; i < names.size(); ++i) marks += i ? ",?" : "?";
    RunBound("INSERT INTO " + table + "(" + Joined(names, "") + ") VALUES (" + marks + ")", row, names);
    return true;
  } catch (const SQLite3Exception& e) {
    RecordDatabaseError("insert database error:", e);
    return false;
  }
}

bool TableUpdate(std::string table, Json::Value row, std::string where) {
  try {
    const std::vector<std::string> names = BindableMemberNames(row);
    RunBound(WithClause("UPDATE " + table + " SET " + Joined(names, "=?"), " WHERE ", where), row, names);
    return true;
  } catch (const SQLite3Exception& e) {
    RecordDatabaseError("update database error:", e);
    return false;
  }
}

}  // namespace vorlix
