// The waits before the page is loaded again when even the error page's web
// process ends: 5 s, then 30 s, then every minute. A minute in which the
// page stood without an end starts them over; the waits themselves are not
// such a minute, or a wait of a minute would start them over every time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace webkit_engine {

constexpr unsigned kBackOffSeconds[] = {5, 30, 60};
constexpr std::int64_t kQuietMicros = 60 * std::int64_t{1000000};

class BackOff {
 public:
  using Clock = std::int64_t (*)();  // monotonic microseconds
  explicit BackOff(Clock clock) : clock_(clock) {}
  // At an end of the error page's process: the seconds to wait.
  unsigned NextWait();
  // A page (the user's or the error page) was loaded: its quiet minute runs
  // from now.
  void Loaded();

 private:
  Clock clock_;
  std::size_t taken_ = 0;
  std::int64_t loadedAt_ = 0;
};

}  // namespace webkit_engine
