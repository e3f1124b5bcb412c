// The probe's tests: the start page they load, and reading the probe's log
// (one JSON object per line).
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

namespace vorlix::test {

// The page the program loads first, loaded by the tests the same way.
inline constexpr char kStartPage[] =
    "<html><head><title>Index</title></head><body style='text-align:center;'>Loading...<script>"
    "location.href='source/tools.html';</script></body></html>";

// One line of the log; a line that is not one JSON value fails the test.
inline Json::Value Parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  builder["failIfExtra"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    ADD_FAILURE() << "not JSON: " << text << "\n" << errors;
  }
  return value;
}

inline std::vector<Json::Value> ParseAll(const std::vector<std::string>& texts) {
  std::vector<Json::Value> values;
  for (const std::string& text : texts) values.push_back(Parse(text));
  return values;
}

inline std::vector<Json::Value> EventsNamed(const std::vector<Json::Value>& log, const std::string& event) {
  std::vector<Json::Value> found;
  for (const Json::Value& line : log) {
    if (line["event"] == event) found.push_back(line);
  }
  return found;
}

// The log from the first event named `from` to the end.
inline std::vector<Json::Value> LogFrom(const std::vector<Json::Value>& log, const std::string& from) {
  auto at = log.begin();
  while (at != log.end() && (*at)["event"] != from) ++at;
  return std::vector<Json::Value>(at, log.end());
}

}  // namespace vorlix::test
