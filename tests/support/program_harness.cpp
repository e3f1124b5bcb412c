/*
 * Builds a folder holding the program, the probe engine and a package, runs the program there on a
 * JSON scenario and gathers what it left behind. Start writes the scenario and launches; Wait
 * polls the process, has its message boxes dismissed, then reads output, errors and the probe's
 * log into a ProgramRun. The two share nothing but the pid and the tag, from which the names of
 * the run's files are made, so Wait needs the same tag as Start. Under Wine a second process
 * handles the boxes, while natively Wait presses the keys itself.
 */
#include "tests/support/program_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/program_process.h"

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;

// Finds the process's message box by its title and presses its OK button.
// A key that went to another box (focus moved) is pressed again until this
// box has gone.
void Dismiss(int pid, const std::string& caption) {
  // Tells the two meanings of a failed press apart: before the first success the box has not
  // appeared yet, afterwards it has gone. With 200 attempts 100 ms apart it gives up after about
  // 20 seconds.
  bool pressed = false;
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (PressKeyInWindows(pid, caption, "Return")) {
      pressed = true;
    } else if (pressed) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

std::vector<Json::Value> ProgramRun::Events(const std::string& kind) const {
  std::vector<Json::Value> found;
  for (const Json::Value& event : log) {
    if (event["event"].asString() == kind) found.push_back(event);
  }
  return found;
}

Json::Value ProgramRun::Result(const std::string& name, std::size_t n) const {
  for (const Json::Value& event : Events("call")) {
    // n is counted down only on a matching name, since && stops before n-- otherwise. For n = 1
    // and calls a, b, a, the first a lowers n to 0, b leaves it, and the second a is returned. A
    // call event without a result is returned whole.
    if (event["name"].asString() == name && n-- == 0) return event.isMember("result") ? event["result"] : event;
  }
  return Json::Value("<no such call>");
}

const ProgramTarget& Target() {
  static const ProgramTarget target = [] {
    ProgramTarget t;
#if defined(VORLIX_E2E_WINE)
    t.wine = true;
    t.programName = "vorlix.exe";
    t.engineName = "webview.dll";
    t.wineRun = VORLIX_WINE_RUN;
    t.winePrefix = VORLIX_WINE_PREFIX;
    t.boxReader = VORLIX_BOX_READER;
#else
    t.programName = "vorlix";
    t.engineName = "webview.so";
#endif
    t.program = VORLIX_PROGRAM;
    t.engine = VORLIX_PROBE_ENGINE;
    t.engineLacking = VORLIX_PROBE_ENGINE_LACKING;
    return t;
  }();
  return target;
}

// The image's length of 10 is given explicitly because its last two bytes are zero; a plain
// literal would end before them.
std::map<std::string, std::string> ProgramFolder::DefaultFiles() {
  return {{"tools.html", "<html><head><script src='js/app.js'></script></head><body>tools</body></html>"},
          {"js/app.js", "var started = true;"},
          {"css/app.css", "body { background: url(../img/logo.png); }"},
          {"img/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)}};
}

ProgramFolder::ProgramFolder(const std::map<std::string, std::string>& files) {
  fs::copy_file(Target().program, path(Target().programName));
  fs::copy_file(Target().engine, path(Target().engineName));
  // The sources are laid out in a folder apart, so the program folder receives them only as the
  // packed source.dll.
  TempDir source;
  for (const auto& [name, bytes] : files) {
    fs::create_directories(fs::path(source.file(name)).parent_path());
    WriteFileBytes(source.file(name), bytes);
  }
  // Only the tool's standard output is dropped; its error messages still reach the test's own
  // output.
  const std::string pack = std::string(VORLIX_PACKAGE_TOOL) + " pack " + Quoted(source.path().string()) + " " +
                           Quoted(path("source.dll")) + " >/dev/null";
  if (std::system(pack.c_str()) != 0) throw std::runtime_error("packing failed");
}

std::string ProgramFolder::FileUrl(const std::string& name) const {
  // Wine shows the Unix root as drive Z:.
  return std::string(Target().wine ? "file:///Z:" : "file://") + path(name);
}

void ProgramFolder::RemoveEngine() { fs::remove(path(Target().engineName)); }
void ProgramFolder::RemovePackage() { fs::remove(path("source.dll")); }
void ProgramFolder::WriteRaw(const std::string& name, const std::string& bytes) {
  WriteFileBytes(path(name), bytes);
}

int ProgramFolder::Start(const Json::Value& steps, const Json::Value& extra, const std::string& tag) const {
  Json::Value scenario = extra.isObject() ? extra : Json::Value(Json::objectValue);
  // Set after extra is copied, so a "steps" member in extra is replaced. Steps that are not an
  // array, such as a null value, become an empty list.
  scenario["steps"] = steps.isArray() ? steps : Json::Value(Json::arrayValue);
  const std::string scenarioPath = ScenarioPath(tag);
  WriteFileBytes(scenarioPath, CompactJson(scenario));
  const std::string program = path(Target().programName);
  if (Target().wine && !launcher_.empty()) throw std::logic_error("the Windows program runs under Wine only");
  ProgramLaunch launch;
  if (Target().wine) {
    launch.argv = {Target().wineRun, "--prefix=" + Target().winePrefix, program};
  } else {
    launch.argv = launcher_;
    launch.argv.push_back(program);
  }
  launch.folder = runtime_.path().string();
  launch.stdoutPath = path("stdout-" + tag + ".txt");
  launch.stderrPath = path("stderr-" + tag + ".txt");
  launch.environment = environment_;
  // These two come after the copy of environment_, so a value given through SetEnvironment under
  // either name is overwritten.
  launch.environment["WEBVIEW_PROBE_SCENARIO"] = scenarioPath;
  launch.environment["WEBVIEW_PROBE_LOG"] = LogPath(tag);
  const int pid = LaunchProgram(launch);
  return pid;
}

namespace {

// Under Wine the boxes are the system's: a reader in the same Wine prefix
// prints each one's caption and text and presses OK.
class WineBoxReader {
 public:
  WineBoxReader(const std::string& output, int timeoutSeconds) : output_(output) {
    pid_ = fork();
    // The child opens its output file and becomes the reader. It leaves by _exit when a step
    // fails, so that it neither flushes stream buffers copied from the test process nor runs its
    // exit handlers.
    if (pid_ == 0) {
      const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) _exit(121);
      dup2(out, 1);
      const std::string prefix = "--prefix=" + Target().winePrefix;
      const std::string timeout = std::to_string(timeoutSeconds);
      execl(Target().wineRun.c_str(), Target().wineRun.c_str(), prefix.c_str(), Target().boxReader.c_str(), "--all",
            "--exe", Target().programName.c_str(), "--timeout", timeout.c_str(), static_cast<char*>(nullptr));
      _exit(122);
    }
  }
  ~WineBoxReader() {
    // After a failed fork pid_ is -1, and kill(-1) would signal every process this user may
    // signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  WineBoxReader(const WineBoxReader&) = delete;
  WineBoxReader& operator=(const WineBoxReader&) = delete;

  std::vector<MessageBox> Boxes() const {
    std::vector<MessageBox> boxes;
    std::istringstream lines(ReadIfThere(output_));
    for (std::string line; std::getline(lines, line);) {
      // One box per line, caption and text parted by the first tab; lines without a tab are passed
      // over.
      const std::string::size_type tab = line.find('\t');
      if (tab != std::string::npos) boxes.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return boxes;
  }

 private:
  std::string output_;
  pid_t pid_ = -1;
};

}  // namespace

ProgramRun ProgramFolder::Wait(int pid, const std::string& tag, int timeoutSeconds) const {
  ProgramRun run;
  const std::string errPath = path("stderr-" + tag + ".txt");
  std::unique_ptr<WineBoxReader> wineBoxes;
  if (Target().wine) wineBoxes = std::make_unique<WineBoxReader>(path("boxes-" + tag + ".txt"), timeoutSeconds);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // Standard error is read from its start on every round, so this count keeps a box already
  // handled from being dismissed again.
  std::size_t boxesSeen = 0;
  int status = 0;
  for (;;) {
    // Asked before standard error is read: once the process is known to have ended, the read below
    // contains everything it wrote, including a box announced just before the end.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // Message boxes announce themselves on standard error before they show.
    std::istringstream lines(ReadIfThere(errPath));
    std::vector<MessageBox> boxes;
    for (std::string line; std::getline(lines, line);) {
      // For "[Error] No engine" close is 6, so the caption is the 5 characters from 1, "Error",
      // and the text starts at 8, "No engine".
      const std::string::size_type close = line.find("] ");
      if (line.size() > 1 && line[0] == '[' && close != std::string::npos) {
        boxes.push_back({line.substr(1, close - 1), line.substr(close + 2)});
      }
    }
    if (done == pid) {
      run.boxes = wineBoxes ? wineBoxes->Boxes() : boxes;
      break;
    }
    if (!wineBoxes) {
      for (; boxesSeen < boxes.size(); ++boxesSeen) Dismiss(pid, boxes[boxesSeen].caption);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      run.boxes = wineBoxes ? wineBoxes->Boxes() : boxes;
      kill(pid, SIGKILL);
      // Waits without WNOHANG, so the killed process is reaped and status is filled; a run ended
      // by SIGKILL gets exit code 128 + 9 = 137.
      waitpid(pid, &status, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The system keeps only the low 8 bits of an exit code; the cast turns 255 back into the -1 the
  // program returned.
  if (WIFEXITED(status)) run.exitCode = static_cast<signed char>(WEXITSTATUS(status));
  else if (WIFSIGNALED(status)) run.exitCode = 128 + WTERMSIG(status);
  run.out = ReadIfThere(path("stdout-" + tag + ".txt"));
  // Standard output is a text-mode stream on Windows.
  if (Target().wine) {
    for (std::string::size_type at; (at = run.out.find("\r\n")) != std::string::npos;) run.out.erase(at, 1);
  }
  run.err = ReadIfThere(errPath);
  std::istringstream log(ReadIfThere(LogPath(tag)));
  for (std::string line; std::getline(log, line);) {
    Json::Value event;
    // A line that does not parse is left out, such as one cut short when the program was killed.
    if (ParseJson(line, event)) run.log.push_back(std::move(event));
  }
  return run;
}

ProgramRun ProgramFolder::Run(const Json::Value& steps, const Json::Value& extra, int timeoutSeconds) const {
  // The counter is shared by all folders of the test process, so a later run never overwrites the
  // files of an earlier one.
  static int runs = 0;
  const std::string tag = std::to_string(++runs);
  return Wait(Start(steps, extra, tag), tag, timeoutSeconds);
}

std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  // An empty indentation also removes the line breaks, which puts the whole value on one line.
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

bool ParseJson(const std::string& text, Json::Value& value) {
  static const Json::CharReaderBuilder reader;
  std::string errors;
  std::istringstream in(text);
  return Json::parseFromStream(reader, in, &value, &errors);
}

Json::Value Call(const std::string& name, std::initializer_list<Json::Value> args) {
  Json::Value step;
  step["call"] = name;
  // Set even without arguments, so the step carries an empty array and not a missing member.
  step["args"] = Json::Value(Json::arrayValue);
  for (const Json::Value& arg : args) step["args"].append(arg);
  return step;
}

Json::Value Request(const std::string& url) {
  Json::Value step;
  step["request"] = url;
  return step;
}

Json::Value Steps(std::initializer_list<Json::Value> steps) {
  // Typed as an array from the start, so that no steps give [] and not null.
  Json::Value list(Json::arrayValue);
  for (const Json::Value& step : steps) list.append(step);
  return list;
}

}  // namespace vorlix::test
