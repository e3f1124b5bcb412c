// JSON values to and from the host's JSON text: compact, members in name
// order, reals with six significant digits, code-page bytes passed through.
#pragma once

#include <json/value.h>

#include <string>

namespace vorlix {

// Also prints "JSON==>%s\n" with the text.
std::string JsonToText(const Json::Value& value);
std::u16string JsonToWideText(const Json::Value& value);

// Parses the whole text. On failure prints the reader's report and returns
// false; `value` is then not to be used.
bool ParseJsonText(const std::string& text, Json::Value& value);

}  // namespace vorlix
