// What a disk does to a database file: cuts it short or overwrites pages.
// Shared by the tests of the start in-process and of the whole program.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace vorlix::test {

// Where things lie in the file, read before it is damaged.
struct DatabaseLayout {
  std::size_t pageSize = 0;
  std::size_t configsPage = 0;  // root page of configs, from 1
  std::size_t recordsPage = 0;  // root page of records
  std::vector<std::size_t> recordsIndexPages;  // root pages of the indexes on records
  std::size_t pages = 0;
};

// The statement that reads the root pages of records and of its indexes
// into a layout, one number a line: records first.
inline constexpr char kRecordsPagesSelect[] =
    "select rootpage from sqlite_master where tbl_name='records' and rootpage>0 order by type<>'table', name";

inline void CutTo(const std::string& path, std::size_t size) {
  if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) throw std::runtime_error("cannot cut " + path);
}

// Writes `count` bytes of a pattern at `offset`, through a descriptor of
// its own (the program may have the file open).
inline void Overwrite(const std::string& path, std::size_t offset, std::size_t count) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  const std::string pattern(count, '\x5a');
  file.write(pattern.data(), static_cast<std::streamsize>(pattern.size()));
  if (!file.flush()) throw std::runtime_error("cannot overwrite " + path);
}

// Flips (inverts) 8 bytes in the middle of `page` (counted from 1).
inline void FlipInPage(const std::string& path, std::size_t pageSize, std::size_t page) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  const std::streamoff at = static_cast<std::streamoff>((page - 1) * pageSize + pageSize / 2);
  char bytes[8];
  file.seekg(at);
  file.read(bytes, sizeof bytes);
  for (char& byte : bytes) byte = static_cast<char>(~byte);
  file.seekp(at);
  file.write(bytes, sizeof bytes);
  if (!file.flush()) throw std::runtime_error("cannot flip bytes in " + path);
}

struct Damage {
  const char* label;
  void (*apply)(const std::string& path, const DatabaseLayout& layout);
  // The start's error, after "open database error:"; empty when the start
  // reads nothing the damage reached.
  const char* startError;
  // What every statement of a connection opened before the damage gives;
  // empty when its page cache hides the damage (SQLite reads the file again
  // only when its length or its change counter in the first page differ).
  const char* openError;
};

inline constexpr char kMalformed[] = "SQLITE_CORRUPT[11]: database disk image is malformed";
inline constexpr char kNotADatabase[] = "UNKNOWN_ERROR[26]: file is encrypted or is not a database";

inline const std::vector<Damage>& Damages() {
  static const std::vector<Damage> damages = {
      {"CutToHalf", [](const std::string& p, const DatabaseLayout& l) { CutTo(p, l.pages / 2 * l.pageSize); },
       kMalformed, kMalformed},
      {"CutInsideTheFirstPage", [](const std::string& p, const DatabaseLayout&) { CutTo(p, 100); }, kNotADatabase,
       kMalformed},
      {"SaltOverwritten", [](const std::string& p, const DatabaseLayout&) { Overwrite(p, 0, 16); }, kNotADatabase,
       ""},
      {"FirstPageOverwritten",
       [](const std::string& p, const DatabaseLayout& l) { Overwrite(p, 16, l.pageSize - 16); }, kNotADatabase,
       kNotADatabase},
      {"ConfigsPageOverwritten",
       [](const std::string& p, const DatabaseLayout& l) {
         Overwrite(p, (l.configsPage - 1) * l.pageSize, l.pageSize);
       },
       kMalformed, ""},
      // The start reads only the schema and configs; these show later.
      {"RecordsPageFlipped",
       [](const std::string& p, const DatabaseLayout& l) { FlipInPage(p, l.pageSize, l.recordsPage); }, "", ""},
      {"LastPageCutInHalf",
       [](const std::string& p, const DatabaseLayout& l) { CutTo(p, l.pages * l.pageSize - l.pageSize / 2); }, "",
       ""},
      {"LastPageOverwritten",
       [](const std::string& p, const DatabaseLayout& l) { Overwrite(p, (l.pages - 1) * l.pageSize, l.pageSize); },
       "", ""},
  };
  return damages;
}

// The damages the start reads (or misses), and those an open connection
// meets.
inline std::vector<Damage> DamagesTheStartSees(bool sees) {
  std::vector<Damage> kept;
  for (const Damage& damage : Damages()) {
    if ((*damage.startError != 0) == sees) kept.push_back(damage);
  }
  return kept;
}
inline std::vector<Damage> DamagesAnOpenConnectionSees() {
  std::vector<Damage> kept;
  for (const Damage& damage : Damages()) {
    if (*damage.openError != 0) kept.push_back(damage);
  }
  return kept;
}

inline void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.label; }
inline std::string DamageName(const testing::TestParamInfo<Damage>& param) { return param.param.label; }

}  // namespace vorlix::test
