// Package load against one plain read of the same file, and request-hook
// lookups at several index sizes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "engine_api/webview_api.h"
#include "package/package.h"
#include "package/request_hook.h"
#include "tests/support/temp_dir.h"

namespace {

void PutUint32(std::ofstream& out, std::uint32_t value) {
  const char raw[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                       static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
  out.write(raw, 4);
}

std::string EntryName(std::int64_t i) { return "js/file" + std::to_string(i) + ".js"; }

// A package of `entries` records of `entryBytes` each, made once per shape.
const std::string& PackageFile(std::int64_t entries, std::int64_t entryBytes) {
  static vorlix::test::TempDir dir;
  static std::string path;
  static std::int64_t madeEntries = -1, madeBytes = -1;
  if (entries != madeEntries || entryBytes != madeBytes) {
    path = dir.file("source.dll");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    PutUint32(out, 1);
    const std::string body(static_cast<std::size_t>(entryBytes), 'x');
    for (std::int64_t i = 0; i < entries; ++i) {
      const std::string name = EntryName(i);
      PutUint32(out, static_cast<std::uint32_t>(name.size()));
      out << name;
      PutUint32(out, static_cast<std::uint32_t>(body.size()));
      out << body;
    }
    madeEntries = entries;
    madeBytes = entryBytes;
  }
  return path;
}

void BM_PackageLoad(benchmark::State& state) {
  const std::string& path = PackageFile(state.range(0), state.range(1));
  for (auto _ : state) {
    vorlix::PackageIndex index;
    benchmark::DoNotOptimize(vorlix::LoadPackageFile(path, index));
    state.PauseTiming();
    {
      // Freeing the index is not part of the load; giving its memory back
      // makes every round start like a fresh process, on untouched pages.
      vorlix::PackageIndex gone = std::move(index);
    }
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

// The peer: what `cat FILE > /dev/null` does, one pass of reads.
void BM_PlainRead(benchmark::State& state) {
  const std::string& path = PackageFile(state.range(0), state.range(1));
  std::vector<char> buffer(128 * 1024);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    ssize_t got = 0;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) benchmark::DoNotOptimize(buffer.data());
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

// What holding any copy of the file costs: one read into one fresh block of
// its size. The memory is new to the process each round, as at a start.
void BM_ReadIntoFreshMemory(benchmark::State& state) {
  const std::string& path = PackageFile(state.range(0), state.range(1));
  const std::size_t size = static_cast<std::size_t>(state.range(0) * (state.range(1) + 8) + 4) + 65536;
  for (auto _ : state) {
    std::unique_ptr<char[]> block(new char[size]);
    const int fd = open(path.c_str(), O_RDONLY);
    std::size_t at = 0;
    ssize_t got = 0;
    while ((got = read(fd, block.get() + at, std::min<std::size_t>(size - at, 1 << 20))) > 0) at += static_cast<std::size_t>(got);
    close(fd);
    benchmark::DoNotOptimize(block.get());
    state.PauseTiming();
    block.reset();
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

void WKE_CALL IgnoreMime(wkeNetJob, const char*) {}
void WKE_CALL IgnoreData(wkeNetJob, void*, int) {}

void BM_RequestHookLookup(benchmark::State& state) {
  vorlix::PackageIndex& index = vorlix::ProcessPackageIndex();
  for (std::int64_t i = static_cast<std::int64_t>(index.size()); i < state.range(0); ++i) {
    vorlix::PackageEntry entry;
    entry.mimeType = "application/javascript";
    entry.length = 1;
    entry.bytes.reset(new char[2]{'x', '\0'});
    index.Store(EntryName(i), std::move(entry));
  }
  vorlix::UsePackage = true;
  vorlix::Wke().wkeNetSetMIMEType = IgnoreMime;
  vorlix::Wke().wkeNetSetData = IgnoreData;
  std::vector<std::string> urls;
  for (std::int64_t i = 0; i < state.range(0); i += std::max<std::int64_t>(1, state.range(0) / 64)) {
    urls.push_back("file:///C:/program/source/" + EntryName(i) + "?v=1");
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorlix::OnLoadUrlBegin(nullptr, nullptr, urls[next].c_str(), nullptr));
    next = next + 1 == urls.size() ? 0 : next + 1;
  }
}

// The same lookups without the two debugger lines the hook writes for each
// request: what finding the entry itself costs.
void BM_PackageKeyLookup(benchmark::State& state) {
  vorlix::PackageIndex& index = vorlix::ProcessPackageIndex();
  std::vector<std::string> urls;
  for (std::int64_t i = 0; i < state.range(0); i += std::max<std::int64_t>(1, state.range(0) / 64)) {
    urls.push_back("file:///C:/program/source/" + EntryName(i) + "?v=1");
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const std::optional<std::string> key = vorlix::PackageKeyForUrl(urls[next]);
    benchmark::DoNotOptimize(key ? index.Find(*key) : nullptr);
    next = next + 1 == urls.size() ? 0 : next + 1;
  }
}

}  // namespace

// 10,000 entries of 20,000 bytes: about 200 MB.
BENCHMARK(BM_PackageLoad)->Args({10000, 20000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Args({10000, 20000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadIntoFreshMemory)->Args({10000, 20000})->Unit(benchmark::kMillisecond)->UseRealTime();
// Ascending: the process-wide index only grows.
BENCHMARK(BM_RequestHookLookup)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PackageKeyLookup)->Arg(10000)->Unit(benchmark::kNanosecond);
