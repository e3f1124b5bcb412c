#include "bench/records_dataset.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

#include "bridge/text_conversion.h"
#include "db/user_database.h"
#include "tests/support/temp_dir.h"

namespace vorlix::bench {
namespace {

namespace fs = std::filesystem;

std::string FolderFor(int rows) { return (fs::path(DataFolder()) / ("records-" + std::to_string(rows))).string(); }

// What the page stores after a drill: the three practice kinds, seconds and
// counts of a few minutes' typing, reals with one or two decimals as the
// page rounds them, the mistyped digits, the local time of the run.
void FillHistory(int rows) {
  const std::string kinds[] = {NarrowFromUtf8("数字练习"), NarrowFromUtf8("票据金额"), NarrowFromUtf8("自定义数字")};
  std::mt19937 random(20240517u + static_cast<unsigned>(rows));
  auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

  // Bulk loading only: one transaction, no syncs. Neither changes the file's format.
  userDb.execCommand("PRAGMA synchronous=OFF");
  userDb.execCommand("BEGIN");
  SQLite3Statement insert = userDb.prepare(
      "INSERT INTO records(date_time,category,totalsec,speed,rate,score,totalnum,errnum,bknum,errstr,"
      "typedesc,piaonum) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
  std::time_t when = 1577836800;  // 2020-01-01
  char date[32];
  std::string errstr;
  for (int i = 0; i < rows; ++i) {
    when += uniform(60, 3600);
    std::tm local{};
    gmtime_r(&when, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    const int kind = uniform(0, 2);
    const int totalnum = uniform(40, 600);
    const int totalsec = uniform(20, 300);
    const int errnum = uniform(0, 12);
    errstr.clear();
    for (int e = 0; e < errnum; ++e) errstr += static_cast<char>('0' + uniform(0, 9));
    const double speed = static_cast<float>(uniform(300, 3000) / 10.0);
    const double rate = static_cast<float>(uniform(8000, 10000) / 100.0);
    const double score = static_cast<float>(speed * rate / 100.0);
    insert.bindText(1, date);
    insert.bindInt(2, kind + 1);
    insert.bindInt(3, totalsec);
    insert.bindReal(4, speed);
    insert.bindReal(5, rate);
    insert.bindReal(6, score);
    insert.bindInt(7, totalnum);
    insert.bindInt(8, errnum);
    insert.bindInt(9, uniform(0, 5));
    insert.bindText(10, errstr.c_str());
    insert.bindText(11, kinds[kind].c_str());
    insert.bindInt(12, kind == 1 ? uniform(5, 20) : 0);
    insert.execute();
  }
  insert.finalize();
  userDb.execCommand("COMMIT");
}

// Per run: the digits, the point in one run of three, Enter, each with
// counts and times of a few minutes' typing; the rows entered; the tenths.
void FillKeystats(int runs) {
  std::mt19937 random(777u + static_cast<unsigned>(runs));
  auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  userDb.execCommand("BEGIN");
  SQLite3Statement insert = userDb.prepare(
      "INSERT INTO keystats(record_id,keyname,count,errnum,extra,timed,totalms,typed) VALUES (?,?,?,?,?,?,?,?)");
  auto row = [&insert](int id, const std::string& key, int count, int errnum, int extra, int timed, int ms,
                       const std::string& typed) {
    insert.bindInt(1, id);
    insert.bindText(2, key.c_str());
    insert.bindInt(3, count);
    insert.bindInt(4, errnum);
    insert.bindInt(5, extra);
    insert.bindInt(6, timed);
    insert.bindInt(7, ms);
    insert.bindText(8, typed.c_str());
    insert.execute();
  };
  std::string typed;
  for (int id = 1; id <= runs; ++id) {
    const int rows = uniform(3, 12);
    for (char d = '0'; d <= '9'; ++d) {
      const int count = uniform(2, 40);
      const int errnum = uniform(0, count / 6);
      typed.clear();
      for (int e = 0; e < errnum; ++e) typed += static_cast<char>('0' + uniform(0, 9));
      row(id, std::string(1, d), count, errnum, uniform(0, 1), count, count * uniform(150, 700), typed);
    }
    if (id % 3 == 0) row(id, ".", rows, uniform(0, 1), 0, rows, rows * uniform(200, 800), "");
    row(id, "Enter", rows, 0, uniform(0, 1), rows, rows * uniform(200, 900), "");
    row(id, "rows", rows, uniform(0, rows), 0, 0, 0, "");
    for (int part = 1; part <= 10; ++part) {
      row(id, "#" + std::to_string(part), uniform(5, 40), uniform(0, 3), 0, 0, uniform(2000, 30000), "");
    }
  }
  insert.finalize();
  userDb.execCommand("COMMIT");
}

// Made under another name and renamed when complete, so a run broken off
// part-way never leaves a short dataset behind.
std::string MakeDataset(const std::string& name, void (*fill)(int), int rows) {
  const fs::path done = fs::path(DataFolder()) / name;
  const fs::path db = done / dbFileName;
  if (fs::exists(db)) return db.string();
  const fs::path building = fs::path(DataFolder()) / ("building-" + name);
  fs::remove_all(building);
  fs::create_directories(building);
  {
    test::ScopedCurrentDir inFolder(building);
    if (!OpenUserDatabaseAs("bench")) throw std::runtime_error("cannot make the dataset: " + lastDbError);
    fill(rows);
    userDb.close();
  }
  fs::rename(building, done);
  return db.string();
}

void FillRunsWithKeys(int runs) {
  FillHistory(runs);
  FillKeystats(runs);
}

}  // namespace

const std::string& DataFolder() {
  static std::unique_ptr<test::TempDir> own;
  static const std::string folder = [] {
    const char* given = std::getenv("VORLIX_BENCH_DATA");
    if (given && *given) {
      fs::create_directories(given);
      return std::string(given);
    }
    own = std::make_unique<test::TempDir>();
    return own->path().string();
  }();
  return folder;
}

std::string ExistingRecordsDatabase(int rows) {
  const fs::path db = fs::path(FolderFor(rows)) / dbFileName;
  return fs::exists(db) ? db.string() : std::string();
}

std::string RecordsDatabase(int rows) { return MakeDataset("records-" + std::to_string(rows), FillHistory, rows); }

std::string KeystatsDatabase(int runs) {
  return MakeDataset("keystats-" + std::to_string(runs), FillRunsWithKeys, runs);
}

OpenHistory::OpenHistory(const std::string& dbPath) {
  userDb.open(dbPath.c_str(), dbPassphrase.c_str());
  userDb.execInt("SELECT count(*) FROM sqlite_master");  // derives the key
}

OpenHistory::~OpenHistory() {
  try {
    userDb.close();
  } catch (const SQLite3Exception&) {
  }
}

}  // namespace vorlix::bench
