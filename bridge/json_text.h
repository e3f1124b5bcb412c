// JSON values to and from the host's JSON text: compact, members in name
// order, reals with six significant digits, code-page bytes passed through.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace vorlix {

// Also prints "JSON==>%s\n" with the text.
std::string JsonToText(const Json::Value& value);
std::u16string JsonToWideText(const Json::Value& value);

// The pieces of JsonToText's text, for writers that build it straight from
// their data instead of through a Json::Value: a string or member name in
// quotes with its escapes, a real, an integer.
void AppendJsonString(std::string& out, std::string_view text);
void AppendJsonReal(std::string& out, double value);
void AppendJsonInt(std::string& out, long long value);

// The "JSON==>%s\n" line JsonToText prints with its text.
void PrintJsonLine(const std::string& text);

// Parses the whole text. On failure prints the reader's report and returns
// false; `value` is then not to be used.
bool ParseJsonText(const std::string& text, Json::Value& value);

}  // namespace vorlix
