// SHA-256 of a response body, so the log can name exactly which bytes the
// host handed over without copying them into the log.
#pragma once

#include <string>
#include <string_view>

namespace probe {

// Lower-case hexadecimal digest of `bytes`.
std::string Sha256Hex(std::string_view bytes);

}  // namespace probe
