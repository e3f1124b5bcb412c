#include "tests/powercut/power_cut.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

namespace vorlix::powercut {

std::map<std::string, std::string> RecorderEnvironment(const std::string& trace,
                                                       const std::vector<std::string>& folders,
                                                       const std::string& witness) {
  std::string list;
  for (const std::string& folder : folders) list += (list.empty() ? "" : ":") + folder;
  // The sanitizers' build loads its runtime after the preloaded recorder.
  return {{"LD_PRELOAD", VORLIX_POWERCUT_RECORDER},
          {"POWERCUT_TRACE", trace},
          {"POWERCUT_DIRS", list},
          {"POWERCUT_WITNESS", witness},
          {"ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0"}};
}

std::vector<LoggedCall> LoggedCalls(const std::vector<Record>& trace) {
  std::vector<LoggedCall> calls;
  std::string line;
  const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].op != Op::Mark) continue;
    for (char c : trace[i].data) {
      if (c != '\n') {
        line += c;
        continue;
      }
      Json::Value event;
      if (reader->parse(line.data(), line.data() + line.size(), &event, nullptr) &&
          event["event"].asString() == "call") {
        calls.push_back({i, event["name"].asString(), event["result"]});
      }
      line.clear();
    }
  }
  return calls;
}

std::vector<std::size_t> CutPoints(const std::vector<Record>& trace, std::size_t dense, std::size_t spread) {
  std::set<std::size_t> points;
  auto add = [&](std::size_t k) {
    // After record k-1: skip back over marks.
    while (k > 0 && trace[k - 1].op == Op::Mark) --k;
    points.insert(k);
  };
  for (std::size_t k = 0; k <= std::min(dense, trace.size()); ++k) add(k);
  const std::size_t rest = trace.size() - std::min(dense, trace.size());
  for (std::size_t i = 1; i <= spread && rest > 0; ++i)
    add(std::min(dense, trace.size()) + rest * i / spread);
  return {points.begin(), points.end()};
}

void WalkCuts(const std::vector<Record>& trace, const std::vector<std::size_t>& points, int subsets,
              std::uint32_t seed, const std::function<void(const Cut&)>& visit) {
  DiskModel model;
  // A file first met part-way was there, unchanged, from the start.
  for (const Record& record : trace) {
    if (record.op == Op::Init) model.Apply(record);
  }
  std::mt19937 random(seed);
  std::size_t next = 0, syncedBefore = 0;
  for (std::size_t k = 0; k <= trace.size() && next < points.size(); ++k) {
    if (points[next] == k) {
      visit({k, syncedBefore, model.States(random, subsets)});
      ++next;
    }
    if (k == trace.size()) break;
    if (trace[k].op != Op::Init) model.Apply(trace[k]);
    if (trace[k].op == Op::FileSync || trace[k].op == Op::FolderSync) syncedBefore = k;
  }
}

void Figures::Report() const {
  std::printf("power cuts, %s: %zu cut points, %zu states checked, %zu acknowledged, %zu lost, %zu half, %zu damaged\n",
              area.c_str(), cuts, states, acknowledged, lost, half, damaged);
  ::testing::Test::RecordProperty("cut_points", static_cast<int>(cuts));
  ::testing::Test::RecordProperty("states", static_cast<int>(states));
  ::testing::Test::RecordProperty("acknowledged", static_cast<int>(acknowledged));
  ::testing::Test::RecordProperty("lost", static_cast<int>(lost));
  ::testing::Test::RecordProperty("half", static_cast<int>(half));
  ::testing::Test::RecordProperty("damaged", static_cast<int>(damaged));
}

std::size_t CutsWanted(std::size_t fallback) {
  const char* text = std::getenv("VORLIX_POWERCUT_CUTS");
  return text && *text ? static_cast<std::size_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

}  // namespace vorlix::powercut
