// The benchmarks, or one driver run when the first argument names one. The
// host's own lines go to standard output and standard error as in the
// program; scripts/bench.sh sends them away and reads the figures from the
// JSON report.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/drivers.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::Ui().showMessageBox = [](const std::u16string&, const std::u16string&) {};
  if (argc == 4 && std::strcmp(argv[1], "export-csv") == 0) {
    return vorlix::bench::ExportCsvDriver(std::atoi(argv[2]), argv[3]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
