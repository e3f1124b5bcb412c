// The probe's log: one compact JSON object per line, UTF-8, appended and
// flushed at once to the file named by WEBVIEW_PROBE_LOG (nothing when unset).
#pragma once

#include <json/value.h>

#include <string>
#include <utility>
#include <vector>

namespace probe {

// Members in the order given (JSON objects are unordered, but a reader of the
// raw file sees "event" first).
using LogMembers = std::vector<std::pair<std::string, Json::Value>>;

// Writes one event line. Strings are written as UTF-8; bytes that are not
// UTF-8 become U+FFFD so every line stays valid UTF-8.
void LogEvent(const std::string& event, const LogMembers& members = {});

}  // namespace probe
