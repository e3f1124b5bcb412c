// JSON writing and parsing with the library's builders, configured once.
#include "bridge/json_text.h"

#include <json/reader.h>
#include <json/writer.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "bridge/text_conversion.h"

namespace vorlix {
namespace {

// The library's writer and reader keep per-call scratch state: shared ones
// serve the main thread only (the start's database thread uses no JSON).
Json::StreamWriter& Writer() {
  static const std::unique_ptr<Json::StreamWriter> writer = [] {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["precision"] = 6;
    // Strings hold code-page bytes, not UTF-8: copy them as they are rather
    // than decoding them into \u escapes.
    builder["emitUTF8"] = true;
    return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
  }();
  return *writer;
}

Json::CharReader& Reader() {
  static const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  return *reader;
}

}  // namespace

std::string JsonToText(const Json::Value& value) {
  std::ostringstream stream;
  Writer().write(value, &stream);
  std::string text = stream.str();
  PrintJsonLine(text);
  return text;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

void AppendJsonReal(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "null";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-1e+9999" : "1e+9999";
    return;
  }
  // The library prints printf's "%.6g"; to_chars with a precision is defined
  // as exactly that in the C locale, whatever the process's locale says.
  char digits[32];
  const std::to_chars_result end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
  const std::string_view text(digits, static_cast<std::size_t>(end.ptr - digits));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";  // still a real when read back
}

void AppendJsonInt(std::string& out, long long value) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
}

void PrintJsonLine(const std::string& text) { std::printf("JSON==>%s\n", text.c_str()); }

std::u16string JsonToWideText(const Json::Value& value) { return NarrowToWide(JsonToText(value)); }

bool ParseJsonText(const std::string& text, Json::Value& value) {
  value = Json::Value();
  std::string report;
  bool ok = false;
  try {
    ok = Reader().parse(text.data(), text.data() + text.size(), &value, &report);
  } catch (const Json::Exception& e) {
    // Nesting beyond the reader's depth limit is thrown, not reported.
    report = std::string(e.what()) + "\n";
    ok = false;
  }
  if (!ok) std::fputs(report.c_str(), stdout);
  return ok;
}

}  // namespace vorlix
