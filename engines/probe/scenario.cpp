// Reading and checking scenario files.
#include "engines/probe/scenario.h"

#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/utf.h"

namespace probe {
namespace {

// Far beyond any scenario a test writes; refuses a wrong path to a huge file.
constexpr std::uintmax_t kMaxScenarioBytes = 16u << 20;

std::string StepName(Json::ArrayIndex index) { return "steps[" + std::to_string(index) + "]"; }

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

bool ReadArgument(const Json::Value& json, ScriptValue& value) {
  if (json.isNull()) {
    value.kind = ValueKind::Null;
  } else if (json.isBool()) {
    value.kind = ValueKind::Boolean;
    value.boolean = json.asBool();
  } else if (json.isNumeric()) {
    value.kind = ValueKind::Number;
    value.number = json.asDouble();
  } else if (json.isString()) {
    value.kind = ValueKind::String;
    value.text = platform::Utf8ToUtf16(json.asString());
  } else {
    return false;
  }
  return true;
}

bool ReadStep(const Json::Value& json, const std::string& where, Step& step, std::string& error) {
  if (!json.isObject()) return Fail(error, where + ": a step must be an object");
  for (const std::string& member : json.getMemberNames()) {
    if (member != "request" && member != "call" && member != "args" && member != "close_main" &&
        member != "signal") {
      return Fail(error, where + ": unknown member \"" + member + "\"");
    }
  }
  const int kinds =
      int{json.isMember("request")} + int{json.isMember("call")} + int{json.isMember("close_main")};
  if (kinds != 1) return Fail(error, where + ": needs exactly one of \"request\", \"call\", \"close_main\"");
  if (json.isMember("args") && !json.isMember("call"))
    return Fail(error, where + ": \"args\" belongs to a call");
  if (json.isMember("signal") && !json.isMember("close_main"))
    return Fail(error, where + ": \"signal\" belongs to close_main");

  if (json.isMember("request")) {
    const Json::Value& url = json["request"];
    if (!url.isString()) return Fail(error, where + ": \"request\" must be a string");
    step = RequestStep{url.asString()};
    return true;
  }
  if (json.isMember("close_main")) {
    if (!json["close_main"].isBool() || !json["close_main"].asBool()) {
      return Fail(error, where + ": \"close_main\" must be true");
    }
    CloseMainStep close;
    if (json.isMember("signal")) {
      const Json::Value& signal = json["signal"];
      if (!signal.isInt() || signal.asInt() <= 0) return Fail(error, where + ": \"signal\" must be a signal number");
      close.signal = signal.asInt();
    }
    step = close;
    return true;
  }
  const Json::Value& name = json["call"];
  if (!name.isString()) return Fail(error, where + ": \"call\" must be a string");
  CallStep call{name.asString(), {}};
  if (json.isMember("args")) {
    const Json::Value& args = json["args"];
    if (!args.isArray()) return Fail(error, where + ": \"args\" must be an array");
    for (Json::ArrayIndex i = 0; i < args.size(); ++i) {
      ScriptValue value;
      if (!ReadArgument(args[i], value)) {
        return Fail(error, where + ".args[" + std::to_string(i) +
                               "]: only strings, numbers, booleans and null are script values here");
      }
      call.args.push_back(std::move(value));
    }
  }
  step = std::move(call);
  return true;
}

bool ParseScenario(const std::string& text, Scenario& scenario, std::string& error) {
  scenario = Scenario{};
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["allowSpecialFloats"] = true;  // NaN and Infinity as call arguments
  builder["rejectDupKeys"] = true;
  builder["failIfExtra"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string parseErrors;
  bool parsed = false;
  try {
    parsed = reader->parse(text.data(), text.data() + text.size(), &root, &parseErrors);
  } catch (const std::exception& e) {  // nesting beyond the reader's limit throws
    parseErrors = e.what();
  }
  if (!parsed) return Fail(error, "not valid JSON: " + parseErrors);
  if (!root.isObject()) return Fail(error, "the scenario must be a JSON object");
  for (const std::string& member : root.getMemberNames()) {
    if (member != "steps" && member != "keep_open") return Fail(error, "unknown member \"" + member + "\"");
  }
  Scenario read;
  if (root.isMember("keep_open")) {
    if (!root["keep_open"].isBool()) return Fail(error, "\"keep_open\" must be true or false");
    read.keepOpen = root["keep_open"].asBool();
  }
  if (root.isMember("steps")) {
    const Json::Value& steps = root["steps"];
    if (!steps.isArray()) return Fail(error, "\"steps\" must be an array");
    for (Json::ArrayIndex i = 0; i < steps.size(); ++i) {
      Step step;
      if (!ReadStep(steps[i], StepName(i), step, error)) return false;
      read.steps.push_back(std::move(step));
    }
  }
  scenario = std::move(read);
  return true;
}

}  // namespace

bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error) {
  scenario = Scenario{};
  const std::filesystem::path file = std::filesystem::u8path(path);
  std::error_code code;
  const std::uintmax_t size = std::filesystem::file_size(file, code);
  if (code) return Fail(error, "cannot read scenario file " + path + ": " + code.message());
  if (size > kMaxScenarioBytes) return Fail(error, "scenario file " + path + " is larger than 16 MiB");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) return Fail(error, "cannot read scenario file " + path);
  return ParseScenario(text.str(), scenario, error);
}

}  // namespace probe
