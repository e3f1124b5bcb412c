// A running program's memory, read from /proc while it runs, beside the
// number of calls its probe log holds at that moment.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace vorlix::test {

struct MemorySample {
  double seconds = 0;     // since sampling began
  std::size_t calls = 0;  // call events in the log by then
  long residentKb = 0;    // Rss
  long anonymousKb = 0;   // Anonymous: heap and other private pages
  long peakKb = 0;        // VmHWM: the most resident so far
};

// Resident and anonymous size of `pid`, exact, and its peak resident size;
// false once it has gone.
bool ReadProcessMemory(int pid, MemorySample& sample);

// Samples `pid` every 20 ms on a thread of its own until Stop().
class MemorySampler {
 public:
  MemorySampler(int pid, std::string logPath);
  ~MemorySampler();
  MemorySampler(const MemorySampler&) = delete;
  MemorySampler& operator=(const MemorySampler&) = delete;

  std::vector<MemorySample> Stop();

 private:
  void Run();
  std::size_t CountCalls();  // reads on from where the last count stopped

  const int pid_;
  const std::string logPath_;
  std::size_t logRead_ = 0;
  std::string partialLine_;
  std::size_t calls_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<MemorySample> samples_;
  std::thread thread_;
};

// Resident size once `warmUpCalls` calls have run, against the most it
// reaches after that while the run's `runCalls` calls go on.
struct MemoryGrowth {
  bool measured = false;  // samples from the warm-up into the last tenth
  MemorySample baseline;  // the first sample after the warm-up
  MemorySample highest;   // the largest resident size from then on
  MemorySample last;      // the last sample before the last call
  long growthKb = 0;      // highest - baseline, resident
  long anonymousGrowthKb = 0;  // last - baseline, anonymous
  double bytesPerCall = 0;     // growthKb over the calls between baseline and last
};
MemoryGrowth GrowthAfter(const std::vector<MemorySample>& samples, std::size_t warmUpCalls, std::size_t runCalls);

}  // namespace vorlix::test
