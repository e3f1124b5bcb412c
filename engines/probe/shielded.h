// The probe's edge towards the window system's C code: nothing may unwind
// into it, so a failure becomes a line on standard error.
#pragma once

#include <cstdio>
#include <exception>

namespace probe {

template <typename Body>
void Shielded(Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "webview probe: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "webview probe: unknown failure\n");
  }
}

}  // namespace probe
