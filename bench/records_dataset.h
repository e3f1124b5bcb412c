// Practice histories for the database figures: a userdata.db made by the
// program's own start-up code, filled with realistic records rows. Made
// once per run and kept for the driver processes that scripts/bench.sh
// measures from outside.
#pragma once

#include <string>

namespace vorlix::bench {

// The folder holding the datasets: $VORLIX_BENCH_DATA, or a temporary
// folder of this process when it is unset.
const std::string& DataFolder();

// The path of a userdata.db with `rows` records rows, made when missing.
std::string RecordsDatabase(int rows);

// A userdata.db with `runs` records rows and each run's key rows as the
// page stores them (a row per key used, the rows entered, ten tenths),
// made by the program's start-up code with its indexes, when missing.
std::string KeystatsDatabase(int runs);

// The same path, without making it; empty when it is not there.
std::string ExistingRecordsDatabase(int rows);

// Opens the process-wide connection on a dataset for the object's
// lifetime, the key already derived, so figures leave the open out.
class OpenHistory {
 public:
  explicit OpenHistory(const std::string& dbPath);
  ~OpenHistory();
  OpenHistory(const OpenHistory&) = delete;
  OpenHistory& operator=(const OpenHistory&) = delete;
};

}  // namespace vorlix::bench
