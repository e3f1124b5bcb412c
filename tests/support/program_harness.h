// The built program in a program folder of its own, run with the probe
// engine and a scenario, under the X display the tests run on.
#pragma once

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vorlix::test {

struct MessageBox {
  std::string caption;
  std::string text;
};

struct ProgramRun {
  int exitCode = -1000;
  bool timedOut = false;
  std::string out;                 // standard output
  std::string err;                 // standard error: debugger lines, message boxes
  std::vector<Json::Value> log;    // the probe's events, in order
  std::vector<MessageBox> boxes;   // message boxes shown and dismissed, in order (also when timed out)

  // The probe events of one kind.
  std::vector<Json::Value> Events(const std::string& kind) const;
  // The result of the n-th call event of `name` ({"type":..,"value":..}).
  Json::Value Result(const std::string& name, std::size_t n = 0) const;
};

// What is run: the Linux program natively, or the Windows program under
// Wine. Chosen when the tests are built.
struct ProgramTarget {
  bool wine = false;
  std::string program;     // the built program
  std::string engine;      // the built probe engine
  std::string engineLacking;  // its variant without wkeCreateWebWindow
  std::string programName; // its name in the program folder
  std::string engineName;
  std::string wineRun;     // the build's Wine launcher and prefix
  std::string winePrefix;
  std::string boxReader;   // reads and dismisses Windows message boxes
};
const ProgramTarget& Target();

class ProgramFolder {
 public:
  // A folder with the program, the probe engine and (unless told otherwise)
  // a package of `files`, packed with the package tool.
  explicit ProgramFolder(const std::map<std::string, std::string>& files = DefaultFiles());

  static std::map<std::string, std::string> DefaultFiles();

  std::string path(const std::string& name = "") const { return dir_.file(name); }
  // The file:// address the engine gives a file of the folder.
  std::string FileUrl(const std::string& name) const;
  std::string dbPath() const { return path("userdata.db"); }

  void RemoveEngine();
  void RemovePackage();
  void WriteRaw(const std::string& name, const std::string& bytes);

  // Runs the program with {"steps": steps} (plus `extra` members), waits for
  // its end and dismisses every message box it shows.
  ProgramRun Run(const Json::Value& steps, const Json::Value& extra = Json::Value(),
                 int timeoutSeconds = 60) const;

  // Starts the program without waiting; Wait() collects it.
  int Start(const Json::Value& steps, const Json::Value& extra, const std::string& tag) const;
  ProgramRun Wait(int pid, const std::string& tag, int timeoutSeconds) const;

  // The files of the run named `tag`: its scenario and the probe's log.
  std::string ScenarioPath(const std::string& tag) const { return path("scenario-" + tag + ".json"); }
  std::string LogPath(const std::string& tag) const { return path("probe-" + tag + ".log"); }

  // Native program only: later runs start it through `command` (a checker
  // such as valgrind with its options), with `name` set to `value` in its
  // environment over the harness's own settings.
  void RunThrough(const std::vector<std::string>& command) { launcher_ = command; }
  void SetEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }

 private:
  TempDir dir_;
  TempDir runtime_;  // the single-instance lock lives here
  std::vector<std::string> launcher_;
  std::map<std::string, std::string> environment_;
};

// Json helpers for scenarios and logs. CompactJson: one line, UTF-8 as it
// is. ParseJson: false when `text` is not one JSON value.
std::string CompactJson(const Json::Value& value);
bool ParseJson(const std::string& text, Json::Value& value);
Json::Value Call(const std::string& name, std::initializer_list<Json::Value> args = {});
Json::Value Request(const std::string& url);
Json::Value Steps(std::initializer_list<Json::Value> steps);

}  // namespace vorlix::test
