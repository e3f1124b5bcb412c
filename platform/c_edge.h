// The one guard where C code calls into ours (the engine's callbacks and
// bound functions, an engine's entry points, the window system's
// procedures): C code cannot unwind a C++ exception, so none may leave.
// What a failure becomes is decided by each caller of the guard.
#pragma once

#include <exception>
#include <type_traits>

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

// `Callback` as a C callback behind the guard (a GTK signal's handler, a
// GLib source): Guarded<OnThing, Failed>::Call. Failed(what) hears of a
// failure, and the callback then gives its result type's zero (FALSE,
// G_SOURCE_REMOVE).
template <auto Callback, void (*Failed)(const char*)>
struct Guarded;

template <typename Result, typename... Args, Result (*Callback)(Args...), void (*Failed)(const char*)>
struct Guarded<Callback, Failed> {
  static Result Call(Args... args) noexcept {
    return GuardCEdge([&]() -> Result { return Callback(args...); },
                      [](const char* what) -> Result {
                        Failed(what);
                        if constexpr (!std::is_void_v<Result>) return Result{};
                      });
  }
};

}  // namespace platform
