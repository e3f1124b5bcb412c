// Runs of one piece of work as a whole process, for figures that
// scripts/bench.sh measures from outside (peak memory).
#pragma once

#include <string>

namespace vorlix::bench {

// `vorlix_bench export-csv ROWS OUT`: exportCsv of the dataset of ROWS rows
// (made beforehand by the benchmarks) to OUT. 0 when the export succeeded.
int ExportCsvDriver(int rows, const std::string& out);

}  // namespace vorlix::bench
