// The request hook hands the engine the entry's own bytes: per lookup, the
// pointer given to wkeNetSetData is compared with the entry's, and every
// operator new request during the lookups is summed. A copy of the body
// would show as allocations that grow with the body; none do.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>

#include "app/shell_state.h"
#include "engine_api/webview_api.h"
#include "package/package.h"
#include "package/request_hook.h"
#include "tests/support/allocation_probe.h"

namespace vorlix::bench {
namespace {

const void* handedData = nullptr;
int handedLength = -1;

void WKE_CALL KeepMime(wkeNetJob, const char*) {}
void WKE_CALL KeepData(wkeNetJob, void* data, int length) {
  handedData = data;
  handedLength = length;
}

void BM_RequestHookBody(benchmark::State& state) {
  const auto bodyBytes = static_cast<std::uint32_t>(state.range(0));
  // An index of its own for the run, so the other figures' index sizes
  // stay as they are.
  PackageIndex own;
  PackageEntry entry;
  entry.mimeType = "application/octet-stream";
  entry.length = bodyBytes;
  entry.bytes.reset(new char[bodyBytes + 1]);
  std::memset(entry.bytes.get(), 'b', bodyBytes + 1);
  own.Store("media/body.bin", std::move(entry));
  std::swap(own, ProcessPackageIndex());
  const char* const entryBytes = ProcessPackageIndex().Find("media/body.bin")->bytes.get();

  const WebViewApi saved = Wke();
  const bool savedUse = UsePackage;
  UsePackage = true;
  Wke().wkeNetSetMIMEType = KeepMime;
  Wke().wkeNetSetData = KeepData;
  const std::string url = "file:///C:/program/source/media/body.bin?v=1";

  std::int64_t ownBytes = 0;
  std::size_t allocated = 0;
  {
    test::AllocationProbe probe;
    for (auto _ : state) {
      handedData = nullptr;
      benchmark::DoNotOptimize(OnLoadUrlBegin(nullptr, nullptr, url.c_str(), nullptr));
      if (handedData == entryBytes && handedLength == static_cast<int>(bodyBytes)) ++ownBytes;
    }
    allocated = probe.total();
  }

  Wke() = saved;
  UsePackage = savedUse;
  std::swap(own, ProcessPackageIndex());
  const double lookups = static_cast<double>(state.iterations());
  state.counters["body_bytes"] = bodyBytes;
  state.counters["allocated_per_lookup"] = static_cast<double>(allocated) / lookups;
  state.counters["own_bytes_share"] = static_cast<double>(ownBytes) / lookups;
}

}  // namespace
}  // namespace vorlix::bench

using namespace vorlix::bench;

BENCHMARK(BM_RequestHookBody)->Arg(16)->Arg(1 << 20)->Unit(benchmark::kNanosecond);
