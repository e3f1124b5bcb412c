// JSON writing and parsing with the library's builders, configured once.
#include "bridge/json_text.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "bridge/text_conversion.h"

namespace vorlix {
namespace {

// The library's writer and reader keep per-call scratch state: shared ones
// serve the host's single thread only.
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
  std::printf("JSON==>%s\n", text.c_str());
  return text;
}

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
