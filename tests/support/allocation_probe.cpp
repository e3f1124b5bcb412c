// The replaced global operator new and delete behind AllocationProbe. They
// forward to malloc and free, which the sanitizers still watch.
#include "tests/support/allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so allocations made before main already find it false.
std::atomic<bool> armed{false};
std::atomic<std::size_t> largestRequest{0};
std::atomic<std::size_t> totalRequested{0};

void* Allocate(std::size_t size) {
  if (armed.load(std::memory_order_relaxed)) {
    // A failed exchange reloads `seen`, so the loop ends once this size is stored or another
    // thread has stored one at least as large.
    std::size_t seen = largestRequest.load(std::memory_order_relaxed);
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
    }
    totalRequested.fetch_add(size, std::memory_order_relaxed);
    // Recorded before it is refused, so a 65 MiB request still shows in largest() and total().
    // Exactly 64 MiB passes.
    if (size > vorlix::test::AllocationProbe::kRefusedAbove) throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like a failure.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (!memory) throw std::bad_alloc();
  return memory;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace vorlix::test {

AllocationProbe::AllocationProbe() {
  // Cleared before arming, so no recorded request is wiped. The counters are global: one probe at
  // a time, and all threads count.
  largestRequest.store(0);
  totalRequested.store(0);
  armed.store(true);
}

AllocationProbe::~AllocationProbe() { armed.store(false); }

std::size_t AllocationProbe::largest() const { return largestRequest.load(); }

std::size_t AllocationProbe::total() const { return totalRequested.load(); }

}  // namespace vorlix::test
