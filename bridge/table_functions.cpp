// The seven table functions: argument forms and counts, then exactly one
// table operation, whose result goes back to the script as it is.
#include <cstdio>
#include <string>
#include <utility>

#include "app/shell_state.h"
#include "bridge/json_text.h"
#include "bridge/script_args.h"
#include "bridge/script_handlers.h"
#include "bridge/text_conversion.h"
#include "db/table_operations.h"

namespace vorlix {
namespace {

// An optional free-text argument: empty unless the call passed it.
std::string OptionalText(jsExecState es, int count, int index) {
  return count > index ? ScriptArgText(es, index) : std::string();
}

// The first three arguments of both selects, read in this order.
struct Select {
  std::string table;
  std::string columns;
  std::string where;
};

Select ReadSelect(jsExecState es, int count) {
  Select select;
  select.table = ScriptArgKey(es, 0);
  select.columns = ScriptArgKey(es, 1);
  select.where = OptionalText(es, count, 2);
  return select;
}

// The row of an insert or update. A text that is not JSON is refused here,
// after the reader's report, with the line that names the text.
bool ParseRow(const std::string& text, Json::Value& row) {
  if (ParseJsonText(text, row)) return true;
  static const std::string message = NarrowFromUtf8("json转换失败");
  std::printf("%s%s\n", message.c_str(), text.c_str());
  return false;
}

// A write to the page's settings may have changed the interface's
// language, which the host's own texts follow.
bool IsSettings(std::string table) {
  for (char& c : table) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return table == "settings";
}

bool Written(const std::string& table, bool done) {
  if (done && IsSettings(table) && SettingsWritten) SettingsWritten();
  return done;
}

// The same for a batch: any of its steps on the settings.
bool TouchesSettings(const Json::Value& steps) {
  if (!steps.isArray()) return false;
  for (const Json::Value& step : steps) {
    for (const char* op : {"insert", "delete"}) {
      if (step.isObject() && step[op].isString() && IsSettings(step[op].asString())) return true;
    }
  }
  return false;
}

}  // namespace

jsValue jsTableQuery(jsExecState es) {
  const int count = Wke().jsArgCount(es);
  if (count < 2) return Wke().jsNull();
  Select select = ReadSelect(es, count);
  std::string order = count > 3 ? ScriptArgKey(es, 3) : std::string();
  const std::string rows =
      TableQuery(std::move(select.table), std::move(select.columns), std::move(select.where), std::move(order));
  return ScriptString(es, NarrowToWide(rows));
}

jsValue jsTableGetOne(jsExecState es) {
  const int count = Wke().jsArgCount(es);
  if (count < 2) return Wke().jsNull();
  Select select = ReadSelect(es, count);
  const std::string row = TableGetOne(std::move(select.table), std::move(select.columns), std::move(select.where));
  return ScriptString(es, NarrowToWide(row));
}

jsValue jsTableCount(jsExecState es) {
  const int count = Wke().jsArgCount(es);
  if (count < 1) return Wke().jsInt(0);
  std::string table = ScriptArgKey(es, 0);
  std::string where = OptionalText(es, count, 1);
  return Wke().jsInt(TableCount(std::move(table), std::move(where)));
}

jsValue jsTableInsert(jsExecState es) {
  if (Wke().jsArgCount(es) < 2) return Wke().jsBoolean(false);
  std::string table = ScriptArgKey(es, 0);
  const std::string text = ScriptArgText(es, 1);
  Json::Value row;
  if (!ParseRow(text, row)) return Wke().jsBoolean(false);
  // A row that parses but is no object (nor null) is TableInsert's to refuse.
  return Wke().jsBoolean(Written(table, TableInsert(table, std::move(row))));
}

jsValue jsTableUpdate(jsExecState es) {
  const int count = Wke().jsArgCount(es);
  if (count < 2) return Wke().jsBoolean(false);
  std::string table = ScriptArgKey(es, 0);
  const std::string text = ScriptArgText(es, 1);
  std::string where = OptionalText(es, count, 2);
  Json::Value row;
  if (!ParseRow(text, row)) return Wke().jsBoolean(false);
  return Wke().jsBoolean(Written(table, TableUpdate(table, std::move(row), std::move(where))));
}

jsValue jsTableDelete(jsExecState es) {
  const int count = Wke().jsArgCount(es);
  if (count < 1) return Wke().jsBoolean(false);
  std::string table = ScriptArgKey(es, 0);
  std::string where = OptionalText(es, count, 1);
  return Wke().jsBoolean(Written(table, TableDelete(table, std::move(where))));
}

jsValue jsTableBatch(jsExecState es) {
  if (Wke().jsArgCount(es) < 1) return Wke().jsInt(-1);
  const std::string text = ScriptArgText(es, 0);
  Json::Value steps;
  if (!ParseRow(text, steps)) return Wke().jsInt(-1);
  const bool settings = TouchesSettings(steps);
  const int result = TableBatch(std::move(steps));
  Written(settings ? "settings" : "", result >= 0);
  return Wke().jsInt(result);
}

}  // namespace vorlix
