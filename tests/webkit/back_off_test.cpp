// The error page's back-off on a clock of the test's: the waits grow to a
// minute and stay there while the page keeps ending, and start over only
// after a minute in which the page stood.
#include "engines/webkit/back_off.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace webkit_engine {
namespace {

std::int64_t now = 0;
std::int64_t TestClock() { return now; }

// At `second`, the page is loaded again, or the error page's process ends
// and `wait` seconds are expected.
struct Event {
  bool end;
  std::int64_t second;
  unsigned wait;
};

struct BackOffCase {
  const char* label;
  std::vector<Event> events;
  friend void PrintTo(const BackOffCase& c, std::ostream* os) { *os << c.label; }
};

Event EndAt(std::int64_t second, unsigned wait) { return {true, second, wait}; }
Event LoadAt(std::int64_t second) { return {false, second, 0}; }

class BackOffTest : public testing::TestWithParam<BackOffCase> {};

TEST_P(BackOffTest, WaitsInTurn) {
  now = 0;
  BackOff backOff(TestClock);
  for (const Event& event : GetParam().events) {
    now = event.second * 1000000;
    if (event.end) {
      EXPECT_EQ(backOff.NextWait(), event.wait) << "at " << event.second << " s";
    } else {
      backOff.Loaded();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BackOffTest,
    testing::Values(
        // Each load after its wait ends at once: the minute's wait is no
        // quiet minute.
        BackOffCase{"ending after every wait",
                    {EndAt(0, 5), LoadAt(5), EndAt(6, 30), LoadAt(36), EndAt(37, 60), LoadAt(97), EndAt(98, 60),
                     LoadAt(158), EndAt(159, 60), LoadAt(219), EndAt(220, 60)}},
        BackOffCase{"a quiet minute after a load starts over",
                    {EndAt(0, 5), LoadAt(5), EndAt(6, 30), LoadAt(36), EndAt(97, 5), LoadAt(102), EndAt(103, 30)}},
        BackOffCase{"a minute to the microsecond is not yet quiet",
                    {EndAt(0, 5), LoadAt(5), EndAt(65, 30)}},
        BackOffCase{"the error page standing a minute starts over",
                    {EndAt(0, 5), LoadAt(5), EndAt(6, 30), LoadAt(7), EndAt(100, 5)}}));

}  // namespace
}  // namespace webkit_engine
