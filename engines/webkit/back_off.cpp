// The error page's back-off, on a clock of the caller's.
#include "engines/webkit/back_off.h"

namespace webkit_engine {

unsigned BackOff::NextWait() {
  if (taken_ > 0 && clock_() - loadedAt_ > kQuietMicros) taken_ = 0;
  constexpr std::size_t steps = sizeof kBackOffSeconds / sizeof kBackOffSeconds[0];
  return kBackOffSeconds[taken_ < steps ? taken_++ : steps - 1];
}

void BackOff::Loaded() { loadedAt_ = clock_(); }

}  // namespace webkit_engine
