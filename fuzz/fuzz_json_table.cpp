// Page JSON text through ParseJsonText into TableInsert and TableUpdate on a
// scratch database: the first byte picks the table and the operation, the
// rest is the row text. The last rows are then read back with TableQuery and
// TableGetOne, whose text must be what JsonToText made of the same rows.
// The input and the rows' text, as jsTableQuery widens it, must also read
// the same by the ANSI table as through iconv.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/json_text.h"
#include "db/table_operations.h"
#include "fuzz/scratch_database.h"
#include "platform/narrow_linux.h"
#include "platform/platform.h"
#include "tests/db/reference_row_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorlix::fuzz::QuietHost();
  vorlix::fuzz::OpenScratchDatabase();
  return 0;
}

namespace {

void ExpectNarrowAsIconv(const std::string& text) {
  if (platform::NarrowToWide(text) != platform::NarrowToWideThroughIconv(text)) {
    vorlix::fuzz::Fail("ANSI text read by table differs from iconv's reading");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kTables[] = {"records", "configs"};
  static const char* const kConditions[] = {"id=1", "1=0", "typedesc is null"};
  const unsigned choice = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ExpectNarrowAsIconv(text);
  Json::Value row;
  if (!vorlix::ParseJsonText(text, row)) return 0;
  const std::string table = kTables[choice & 1];
  if (choice & 2) {
    vorlix::TableUpdate(table, row, kConditions[(choice >> 2) % 3]);
  } else {
    vorlix::TableInsert(table, row);
  }
  const std::string where = "rowid > (select max(rowid) from " + table + ") - 3";
  const std::string sql = "SELECT * FROM " + table + " WHERE " + where;
  const std::string rows = vorlix::TableQuery(table, "*", where, "rowid");
  if (rows != vorlix::test::ReferenceRowText(sql + " ORDER BY rowid", false)) {
    vorlix::fuzz::Fail("TableQuery text differs from the JSON library's");
  }
  ExpectNarrowAsIconv(rows);
  if (vorlix::TableGetOne(table, "*", where) != vorlix::test::ReferenceRowText(sql, true)) {
    vorlix::fuzz::Fail("TableGetOne text differs from the JSON library's");
  }
  vorlix::fuzz::TrimScratchDatabase();
  return 0;
}
