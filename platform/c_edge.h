// The one guard where C code calls into ours (the engine's callbacks and
// bound functions, an engine's entry points, the window system's
// procedures): C code cannot unwind a C++ exception, so none may leave.
// What a failure becomes is decided by each caller of the guard.
#pragma once

#include <exception>

namespace platform {

// Runs body and gives its result; should it throw, gives failure(what)
// instead, what being the exception's text or "unknown failure". failure
// must not throw: nothing is left to catch it.
template <typename Body, typename Failure>
auto GuardCEdge(Body&& body, Failure&& failure) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& e) {
    return failure(e.what());
  } catch (...) {
    return failure("unknown failure");
  }
}

}  // namespace platform
