// Watches the sizes the code under test asks operator new for, so a test can
// show that a declared length did not turn into an allocation.
#pragma once

#include <cstddef>

namespace vorlix::test {

// While one of these lives, the largest single request and the sum of all
// requests are recorded, and any request above kRefusedAbove fails with
// std::bad_alloc instead of taking the memory (a faulty reader then fails
// the test instead of the machine).
class AllocationProbe {
 public:
  static constexpr std::size_t kRefusedAbove = std::size_t{64} << 20;

  AllocationProbe();
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  std::size_t largest() const;
  std::size_t total() const;
};

}  // namespace vorlix::test
