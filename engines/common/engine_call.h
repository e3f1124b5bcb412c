// The edge of an engine's entry points towards the host's C code: the texts
// lent by the last call end first, and nothing unwinds into the host; a
// failure becomes a line through the engine's own complaint.
#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace engine_common {

template <typename Release, typename Complain, typename Body>
auto GuardedCall(const char* name, Release&& release, Complain&& complain, Body&& body) noexcept
    -> decltype(body()) {
  using Result = decltype(body());
  try {
    release();
    return body();
  } catch (const std::exception& e) {
    complain(std::string(name) + ": " + e.what());
  } catch (...) {
    complain(std::string(name) + ": unknown failure");
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace engine_common
