// The practice history evaluated and exported: per-digit error counts over
// all runs, and the history as a CSV file the user picked.
#include <charconv>
#include <string>

#include "bridge/replacement_file.h"
#include "bridge/script_args.h"
#include "bridge/script_handlers.h"
#include "bridge/text_conversion.h"
#include "db/table_operations.h"
#include "db/user_database.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

// Ten sums, one per digit, computed by the database in one select. The
// first item has no blanks and the others have: the statement is printed,
// and the printed line stays letter for letter the one readers of the
// diagnostics know.
std::string DigitCountList() {
  std::string list = "sum(length(errstr)-length(replace(errstr,'0',''))) as n0";
  for (char digit = '1'; digit <= '9'; ++digit) {
    const std::string d(1, digit);
    list += ",\t\t\tsum(length(errstr) - length(replace(errstr, '" + d + "', ''))) as n" + d;
  }
  return list;
}

const char kExportSelect[] =
    "SELECT id,date_time,category,totalsec,speed,rate,score,totalnum,errnum,bknum,errstr,typedesc,piaonum"
    " FROM records";

// The file has the bytes a text-mode stream on Windows writes: every line
// feed, also one inside a value, becomes carriage return and line feed.
std::string TextModeBytes(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + 2);
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

// "%.2f" in the C locale whatever locale the window system has set: the
// file's readers want a point.
std::string TwoDecimals(double value) {
  char buffer[352];  // the largest double has 309 digits before the point
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

// Where a data line's values are in the export's select, looked up once
// rather than by name on every row.
struct HistoryColumns {
  explicit HistoryColumns(const SQLite3Query& query)
      : errnum(query.columnIndex("errnum")),
        totalsec(query.columnIndex("totalsec")),
        totalnum(query.columnIndex("totalnum")),
        typedesc(query.columnIndex("typedesc")),
        dateTime(query.columnIndex("date_time")),
        rate(query.columnIndex("rate")),
        speed(query.columnIndex("speed")),
        score(query.columnIndex("score")) {}
  int errnum, totalsec, totalnum, typedesc, dateTime, rate, speed, score;
};

// One data line, "%s,%s,%d,%d,%.2f,%.2f,%.2f,%d\n": date and time, type,
// characters, seconds, overall speed, speed, accuracy, errors. Values are
// never quoted.
std::string HistoryLine(const SQLite3Query& query, const HistoryColumns& col) {
  const int errnum = query.intValue(col.errnum);
  const int totalsec = query.intValue(col.totalsec);
  const int totalnum = query.intValue(col.totalnum);
  const std::string typedesc = query.textValue(col.typedesc);
  const std::string dateTime = query.textValue(col.dateTime);
  const double rate = query.realValue(col.rate, 0.0);
  const double speed = query.realValue(col.speed, 0.0);
  const double score = query.realValue(col.score, 0.0);
  return dateTime + "," + typedesc + "," + std::to_string(totalnum) + "," + std::to_string(totalsec) + "," +
         TwoDecimals(score) + "," + TwoDecimals(speed) + "," + TwoDecimals(rate) + "," + std::to_string(errnum) +
         "\n";
}

// The whole history or nothing: the target is replaced only once every row
// is written, so a failure leaves an earlier export at that path intact.
bool ExportHistory(const std::string& narrowPath) {
  SQLite3Query query;
  if (!RunQuery(query, kExportSelect)) return false;

  ReplacementFile file(platform::NativePathFromNarrow(narrowPath));
  if (!file.open()) return false;
  // Written as bytes, never as a format: the header holds a percent sign.
  // "日前时间" (not "日期时间") is the header existing exported files carry
  // and what the programs reading them look for: kept as it is.
  static const std::string header =
      TextModeBytes(NarrowFromUtf8("日前时间,类型,字数,耗时(s),综合速度,速度(pm),正确率(%),错误\n"));
  if (!file.write(header)) return false;
  try {
    if (query.atEnd()) return file.commit();
    const HistoryColumns columns(query);
    while (!query.atEnd()) {
      if (!file.write(TextModeBytes(HistoryLine(query, columns)))) return false;
      query.next();
    }
  } catch (const SQLite3Exception& e) {
    // The cursor failed part-way (a damaged page, a locked file): the same
    // query's failure, recorded as RunQuery records one.
    RecordDatabaseError("execQuery error:", e);
    return false;
  }
  return file.commit();
}

}  // namespace

jsValue getNumErrCount(jsExecState es) {
  const std::string counts = TableGetOne("records", DigitCountList(), "");
  return ScriptString(es, NarrowToWide(counts));
}

jsValue exportCsv(jsExecState es) {
  // A call without a path writes nothing, rather than a file named after
  // the engine's text for a missing argument.
  if (Wke().jsArgCount(es) == 0) return Wke().jsBoolean(false);
  std::string path;
  if (!ScriptArgPath(es, 0, path)) return Wke().jsBoolean(false);
  return Wke().jsBoolean(ExportHistory(path));
}

}  // namespace vorlix
