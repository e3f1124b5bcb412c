// Shared set-up of the fuzz targets: the host's own output and dialogs out of
// the way, so that a run shows only what the fuzzer and the sanitizers say.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace vorlix::fuzz {

inline void QuietHost() {
  // The readers print a line per step; at thousands of inputs a second that
  // is noise, and a crash report goes to standard error anyway.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  platform::Ui().showMessageBox = [](const std::u16string&, const std::u16string&) {};
}

// Stops the run with a report the fuzzer keeps as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace vorlix::fuzz
