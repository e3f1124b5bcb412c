#include "tests/soak/process_memory.h"

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <utility>

namespace vorlix::test {

namespace {

// The kB figures of `keys` in a /proc file of "Key:  value kB" lines.
int ReadKbFigures(const std::string& path, std::initializer_list<std::pair<const char*, long*>> keys) {
  std::ifstream file(path);
  int found = 0;
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    std::string key;
    long kb = 0;
    if (!(fields >> key >> kb)) continue;
    for (const auto& [name, figure] : keys) {
      if (key == name) {
        *figure = kb;
        ++found;
      }
    }
  }
  return found;
}

}  // namespace

bool ReadProcessMemory(int pid, MemorySample& sample) {
  const std::string proc = "/proc/" + std::to_string(pid);
  // VmRSS in status is the kernel's running count, which lags behind by up
  // to a batch of pages per processor; smaps_rollup walks the page tables.
  const int exact = ReadKbFigures(proc + "/smaps_rollup",
                                  {{"Rss:", &sample.residentKb}, {"Anonymous:", &sample.anonymousKb}});
  ReadKbFigures(proc + "/status", {{"VmHWM:", &sample.peakKb}});
  return exact == 2;  // a process that has ended has no mappings
}

MemorySampler::MemorySampler(int pid, std::string logPath)
    : pid_(pid), logPath_(std::move(logPath)), thread_([this] { Run(); }) {}

MemorySampler::~MemorySampler() { Stop(); }

std::vector<MemorySample> MemorySampler::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  return samples_;
}

void MemorySampler::Run() {
  const auto start = std::chrono::steady_clock::now();
  while (!stop_) {
    MemorySample sample;
    sample.calls = CountCalls();  // before the memory: never more calls than the memory saw
    if (ReadProcessMemory(pid_, sample)) {
      sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      samples_.push_back(sample);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::size_t MemorySampler::CountCalls() {
  std::ifstream log(logPath_, std::ios::binary);
  if (!log) return calls_;
  log.seekg(static_cast<std::streamoff>(logRead_));
  std::ostringstream more;
  more << log.rdbuf();
  const std::string text = more.str();
  logRead_ += text.size();
  partialLine_ += text;
  // Lines are appended whole, but one may be caught half written.
  static const std::string call = "{\"event\":\"call\"";
  std::size_t begin = 0;
  for (std::size_t end; (end = partialLine_.find('\n', begin)) != std::string::npos; begin = end + 1) {
    if (partialLine_.compare(begin, call.size(), call) == 0) ++calls_;
  }
  partialLine_.erase(0, begin);
  return calls_;
}

MemoryGrowth GrowthAfter(const std::vector<MemorySample>& samples, std::size_t warmUpCalls, std::size_t runCalls) {
  MemoryGrowth growth;
  bool started = false;
  for (const MemorySample& sample : samples) {
    // Once the last call has run the program ends and frees its windows.
    if (sample.calls < warmUpCalls || sample.calls >= runCalls) continue;
    if (!started) {
      growth.baseline = growth.highest = sample;
      started = true;
    }
    if (sample.residentKb > growth.highest.residentKb) growth.highest = sample;
    growth.last = sample;
  }
  // The samples must reach into the last tenth of the calls.
  growth.measured = started && growth.last.calls >= runCalls - runCalls / 10;
  growth.growthKb = growth.highest.residentKb - growth.baseline.residentKb;
  growth.anonymousGrowthKb = growth.last.anonymousKb - growth.baseline.anonymousKb;
  if (growth.last.calls > growth.baseline.calls) {
    growth.bytesPerCall = 1024.0 * static_cast<double>(growth.growthKb) /
                          static_cast<double>(growth.last.calls - growth.baseline.calls);
  }
  return growth;
}

}  // namespace vorlix::test
