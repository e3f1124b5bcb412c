// Several inserts and deletes in one transaction: a run with its child rows,
// a run's deletion across its tables. Unlike the other table operations
// this one takes no SQL fragment: tables and columns must be plain names and
// every value, conditions' included, is bound.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "db/table_operations.h"
#include "db/table_rows.h"
#include "db/user_database.h"

namespace vorlix {
namespace {

[[noreturn]] void Refuse(const std::string& why) {
  throw SQLite3Exception(SQLite3Exception::kLayerError, why.c_str());
}

// A name as SQL takes it bare: a letter or "_", then letters, digits, "_".
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

std::string CheckedName(const Json::Value& value, const char* what) {
  if (!value.isString() || !PlainName(value.asString())) {
    Refuse(std::string("the ") + what + " is not a plain name");
  }
  return value.asString();
}

std::vector<std::string> CheckedColumns(const Json::Value& row) {
  std::vector<std::string> names = BindableMemberNames(row);
  for (const std::string& name : names) {
    if (!PlainName(name)) Refuse("the column \"" + name + "\" is not a plain name");
  }
  return names;
}

// The statements of one batch, each prepared once: a run's key rows all
// share one text.
class Statements {
 public:
  SQLite3Statement& For(const std::string& sql) {
    auto found = prepared_.find(sql);
    if (found != prepared_.end()) return found->second;
    std::printf("SQL: %s\n", sql.c_str());
    return prepared_.emplace(sql, userDb.prepare(sql.c_str())).first->second;
  }

 private:
  std::map<std::string, SQLite3Statement> prepared_;
};

void Run(SQLite3Statement& statement, const Json::Value& row, const std::vector<std::string>& names) {
  int param = 1;
  for (const std::string& name : names) BindRowMember(statement, param++, row[name]);
  statement.execute();
}

// One step, checked whole before any statement of the batch runs.
struct Step {
  std::string sql;
  Json::Value values;              // the row inserted, or the columns matched
  std::vector<std::string> names;  // bound in this order
  std::string parent;              // an insert's column taking the first insert's id
  bool insert = false;
};

Step InsertStep(const Json::Value& step, bool afterAnInsert) {
  Step out;
  out.insert = true;
  const std::string table = CheckedName(step["insert"], "table");
  out.values = step.isMember("row") ? step["row"] : Json::Value(Json::objectValue);
  if (!out.values.isObject()) Refuse("the row is not a JSON object");
  if (step.isMember("parent")) {
    if (!afterAnInsert) Refuse("a child row comes before the batch's first insert");
    out.parent = CheckedName(step["parent"], "parent column");
    out.values[out.parent] = 0;  // its place among the names; the id comes at run time
  }
  out.names = CheckedColumns(out.values);
  if (out.names.empty()) Refuse("the row has no column");
  std::string columns, marks;
  for (const std::string& name : out.names) {
    columns += (columns.empty() ? "" : ",") + name;
    marks += marks.empty() ? "?" : ",?";
  }
  out.sql = "INSERT INTO " + table + "(" + columns + ") VALUES (" + marks + ")";
  return out;
}

// The rows whose columns equal every member of "match"; every row of the
// table when there is none.
Step DeleteStep(const Json::Value& step) {
  Step out;
  const std::string table = CheckedName(step["delete"], "table");
  out.values = step.isMember("match") ? step["match"] : Json::Value();
  out.names = CheckedColumns(out.values);
  out.sql = "DELETE FROM " + table;
  for (std::size_t i = 0; i < out.names.size(); ++i) out.sql += (i ? " AND " : " WHERE ") + out.names[i] + "=?";
  return out;
}

std::vector<Step> Checked(const Json::Value& steps) {
  if (!steps.isArray() || steps.empty()) Refuse("the batch is not a list of steps");
  std::vector<Step> out;
  bool inserted = false;
  for (const Json::Value& step : steps) {
    if (!step.isObject() || step.isMember("insert") == step.isMember("delete")) {
      Refuse("a step is neither one insert nor one delete");
    }
    if (step.isMember("insert")) {
      out.push_back(InsertStep(step, inserted));
      inserted = true;
    } else {
      out.push_back(DeleteStep(step));
    }
  }
  return out;
}

}  // namespace

int TableBatch(Json::Value steps) {
  try {
    std::vector<Step> checked = Checked(steps);
    int firstId = 0;
    bool inserted = false;
    ScopedTransaction transaction;
    {
      Statements statements;  // finalized before the commit
      for (Step& step : checked) {
        if (!step.parent.empty()) step.values[step.parent] = firstId;
        Run(statements.For(step.sql), step.values, step.names);
        if (step.insert && !inserted) {
          firstId = userDb.execInt("SELECT last_insert_rowid()");
          inserted = true;
        }
      }
    }
    transaction.Commit();
    return firstId;
  } catch (const SQLite3Exception& e) {
    RecordDatabaseError("batch database error:", e);
    return -1;
  }
}

}  // namespace vorlix
