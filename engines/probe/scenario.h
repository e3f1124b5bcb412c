// The scenario a test gives the probe: the steps to run after the start
// page's redirect, read and checked as a whole before any step runs.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engines/probe/script_values.h"

namespace probe {

struct RequestStep {
  std::string url;  // as written; relative ones resolve against the page URL
};

struct CallStep {
  std::string name;
  std::vector<ScriptValue> args;
};

struct CloseMainStep {
  int signal = 0;  // raised in the process just before the close is asked for; 0: none
};

using Step = std::variant<RequestStep, CallStep, CloseMainStep>;

struct Scenario {
  std::vector<Step> steps;
  bool keepOpen = false;
};

// Reads the scenario file at `path` (UTF-8). False with `error` set when the
// file cannot be read or is not a valid scenario; `scenario` is then empty.
bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error);

}  // namespace probe
