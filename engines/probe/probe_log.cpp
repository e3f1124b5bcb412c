// Writing log lines.
#include "engines/probe/probe_log.h"

#include <json/writer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engines/probe/probe_window.h"
#include "platform/utf.h"

namespace probe {
namespace {

const Json::StreamWriterBuilder& Writer() {
  static const Json::StreamWriterBuilder writer = [] {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return builder;
  }();
  return writer;
}

Json::Value ValidUtf8(const Json::Value& value) {
  if (value.isString()) return Json::Value(platform::Utf16ToUtf8(platform::Utf8ToUtf16(value.asString())));
  if (value.isObject()) {
    Json::Value copy(Json::objectValue);
    for (const std::string& name : value.getMemberNames()) copy[name] = ValidUtf8(value[name]);
    return copy;
  }
  return value;
}

std::string Quoted(const Json::Value& value) { return Json::writeString(Writer(), ValidUtf8(value)); }

// The line's text, without the line break.
std::string FormatEvent(const std::string& event, const LogMembers& members) {
  std::string line = "{\"event\":" + Quoted(Json::Value(event));
  for (const auto& [name, value] : members) line += "," + Quoted(Json::Value(name)) + ":" + Quoted(value);
  line += "}";
  return line;
}

}  // namespace

void LogEvent(const std::string& event, const LogMembers& members) {
  // Read on every line, so one process can run several sessions with
  // different logs.
  const std::string path = EnvironmentVariable("WEBVIEW_PROBE_LOG");
  if (path.empty()) return;
  const std::string line = FormatEvent(event, members) + "\n";
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::app);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  out.flush();
  if (!out) std::fprintf(stderr, "webview probe: cannot append to the log %s\n", path.c_str());
}

}  // namespace probe
