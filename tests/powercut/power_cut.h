// Recording a run and walking its cut points: shared by the power-cut
// tests of the export, the database and the file-replacing fixture.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/powercut/disk_model.h"

namespace vorlix::powercut {

// The environment that preloads the recorder: the folders whose files it
// records, the trace file, and the probe's log as the witness of answers.
std::map<std::string, std::string> RecorderEnvironment(const std::string& trace,
                                                       const std::vector<std::string>& folders,
                                                       const std::string& witness = "");

// A call the probe logged: the record whose bytes finished its line.
struct LoggedCall {
  std::size_t record = 0;
  std::string name;
  Json::Value result;
};
std::vector<LoggedCall> LoggedCalls(const std::vector<Record>& trace);

// Where a cut is tried: after the first k records, for every k up to
// `dense`, and `spread` more spread evenly over the rest. A cut right after
// a mark leaves what a cut before it leaves, so none is taken there.
std::vector<std::size_t> CutPoints(const std::vector<Record>& trace, std::size_t dense, std::size_t spread);

// One cut: the states it may leave and how many records came before the
// last sync that preceded it (a call logged before that is acknowledged).
struct Cut {
  std::size_t at = 0;
  std::size_t syncedBefore = 0;
  std::vector<CutState> states;
};
// Walks the trace and calls `visit` at each cut point.
void WalkCuts(const std::vector<Record>& trace, const std::vector<std::size_t>& points, int subsets,
              std::uint32_t seed, const std::function<void(const Cut&)>& visit);

// Figures for one area, printed and kept as the test's properties.
struct Figures {
  std::string area;
  std::size_t cuts = 0, states = 0, acknowledged = 0, lost = 0, damaged = 0;
  std::size_t half = 0;  // runs found with only part of their rows
  void Report() const;
};

// How many cuts a test tries: `fallback`, or VORLIX_POWERCUT_CUTS (the
// soak's longer runs).
std::size_t CutsWanted(std::size_t fallback);

}  // namespace vorlix::powercut
