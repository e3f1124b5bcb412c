// A page's use of the host, round after round: practice runs stored, history
// pages and charts read, settings saved and read back, the statistics, the
// JSON and information functions, old rows deleted, a failing call, file
// requests and now and then an export. Every result is checked against a
// model of the tables, however long the run.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vorlix::test {

struct SoakScenario {
  Json::Value steps{Json::arrayValue};  // the probe's steps
  // One per step: what is wrong with the step's log event, or "".
  std::vector<std::function<std::string(const Json::Value& event)>> checks;
  std::size_t calls = 0;
  std::size_t requests = 0;
  std::size_t exports = 0;
  std::size_t exportedRows = 0;  // rows of records at the last export
};

// Rounds of the mix until exactly `calls` calls, against the package of
// ProgramFolder::DefaultFiles(); the exports write `exportPath`.
SoakScenario MakeSoakScenario(std::size_t calls, const std::string& exportPath);

// The run's call and request events, after the start page's redirect, step
// by step against the checks: the first `limit` faults, each naming its step.
std::vector<std::string> CheckSoakLog(const SoakScenario& scenario, const std::vector<Json::Value>& log,
                                      std::size_t limit = 10);

}  // namespace vorlix::test
