// The edge of an engine's entry points towards the host's C code: the texts
// lent by the last call end first, and nothing unwinds into the host; a
// failure becomes a line through the engine's own complaint and the result
// type's zero.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/c_edge.h"

namespace engine_common {

template <typename Release, typename Complain, typename Body>
auto GuardedCall(const char* name, Release&& release, Complain&& complain, Body&& body) noexcept
    -> decltype(body()) {
  using Result = decltype(body());
  return platform::GuardCEdge(
      [&]() -> Result {
        release();
        return body();
      },
      [&](const char* what) -> Result {
        complain(std::string(name) + ": " + what);
        if constexpr (!std::is_void_v<Result>) return Result{};
      });
}

}  // namespace engine_common
