// The probe's edge towards the window system's C code: nothing may unwind
// into it, so a failure becomes a line on standard error.
#pragma once

#include <cstdio>

#include "platform/c_edge.h"

namespace probe {

template <typename Body>
void Shielded(Body&& body) noexcept {
  platform::GuardCEdge(body, [](const char* what) { std::fprintf(stderr, "webview probe: %s\n", what); });
}

}  // namespace probe
