#include "tests/support/webkit_program.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "db/user_database.h"
#include "tests/support/sqlcipher_shell.h"

namespace vorlix::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A safety net against a hung program, not a measure of speed.
constexpr auto kPatience = std::chrono::seconds(60);

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

}  // namespace

std::uint32_t Screenshot::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return (static_cast<std::uint32_t>(rgb[at]) << 16) | (static_cast<std::uint32_t>(rgb[at + 1]) << 8) |
         rgb[at + 2];
}

Screenshot TakeScreenshot(const std::string& folder) {
  Screenshot shot;
  const std::string file = folder + "/screen.ppm";
  int status = 0;
  RunCommand("import -window root -depth 8 " + Quoted("ppm:" + file) + " 2>/dev/null", &status);
  if (status != 0) return shot;
  const std::string bytes = ReadFileBytes(file);
  // P6, width, height, maxval 255, one whitespace, then the pixels.
  std::istringstream header(bytes);
  std::string magic;
  int maxval = 0;
  header >> magic >> shot.width >> shot.height >> maxval;
  const auto start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t size = static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3;
  if (magic != "P6" || maxval != 255 || bytes.size() < start + size) return Screenshot{};
  shot.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                  bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
  return shot;
}

WebkitProgram::WebkitProgram(const std::map<std::string, std::string>& files) {
  int status = 0;
  const std::string install =
      RunCommand(std::string(VORLIX_CMAKE) + " --install " + Quoted(VORLIX_BUILD_TREE) + " --prefix " +
                     Quoted(path()) + " 2>&1",
                 &status);
  if (status != 0) throw std::runtime_error("cmake --install failed: " + install);
  TempDir source;
  for (const auto& [name, bytes] : files) {
    fs::create_directories(fs::path(source.file(name)).parent_path());
    WriteFileBytes(source.file(name), bytes);
  }
  RunCommand(std::string(VORLIX_PACKAGE_TOOL) + " pack " + Quoted(source.path().string()) + " " +
                 Quoted(path("source.dll")) + " 2>&1",
             &status);
  if (status != 0) throw std::runtime_error("packing failed");
}

WebkitProgram::~WebkitProgram() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void WebkitProgram::Start() {
  ProgramLaunch launch;
  launch.argv = {path("vorlix")};
  launch.folder = runtime_.path().string();
  launch.stdoutPath = path("stdout.txt");
  launch.stderrPath = path("stderr.txt");
  launch.environment = environment_;
  pid_ = LaunchProgram(launch);
  // A program folder may be started again once its last run has ended.
  exited_ = false;
  exitCode_ = -1000;
}

bool WebkitProgram::Running() {
  if (exited_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  exited_ = true;
  exitCode_ = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : 128 + WTERMSIG(status);
  return false;
}

std::vector<int> WebkitProgram::Children(const std::string& command) const {
  std::vector<int> children;
  // The kernel keeps 15 characters of a command's name.
  const std::string name = command.substr(0, 15);
  // Processes come and go while the folder is read: readdir takes that in its stride.
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (const dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ProcessFile(std::stoi(pid), "stat");
    // pid (comm) state ppid ...: the name may hold blanks, so split at its parentheses.
    const std::string::size_type open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    if (parent == pid_ && state != "Z" && stat.substr(open + 1, close - open - 1) == name)
      children.push_back(std::stoi(pid));
  }
  closedir(proc);
  return children;
}

int WebkitProgram::WaitForNewChild(const std::string& command, int old) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline && Running()) {
    for (const int child : Children(command)) {
      if (child != old) return child;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

std::vector<Record> WebkitProgram::Records() const {
  std::vector<Record> records;
  // Looking before the program made the file would make it here.
  if (!fs::exists(path("userdata.db"))) return records;
  bool ok = false;
  const std::string rows = SqlcipherShell(
      path("userdata.db"), dbPassphrase,
      ".timeout 5000\n.separator \"\\t\"\nselect typedesc, errstr from records order by id;\n", &ok);
  if (!ok) return records;
  std::istringstream lines(rows);
  for (std::string line; std::getline(lines, line);) {
    const std::string::size_type tab = line.find('\t');
    if (tab != std::string::npos) records.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return records;
}

bool WebkitProgram::WaitForRecord(const std::string& typedesc, const std::function<void()>& meanwhile) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline && Running()) {
    for (const Record& record : Records()) {
      if (record.typedesc == typedesc) return true;
    }
    if (meanwhile) meanwhile();
    Pause();
  }
  return false;
}

unsigned long WebkitProgram::WaitForWindow(const std::string& title) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline && Running()) {
    const std::vector<unsigned long> found = VisibleWindows(pid_, title);
    if (!found.empty()) return found.front();
    Pause();
  }
  return 0;
}

WindowGeometry WebkitProgram::Geometry(unsigned long window) const {
  WindowGeometry geometry;
  geometry.id = window;
  std::istringstream lines(RunCommand("xdotool getwindowgeometry --shell " + std::to_string(window)));
  for (std::string line; std::getline(lines, line);) {
    const std::string::size_type equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") geometry.x = value;
    if (key == "Y") geometry.y = value;
    if (key == "WIDTH") geometry.width = value;
    if (key == "HEIGHT") geometry.height = value;
  }
  return geometry;
}

bool WebkitProgram::EscapeWindows(const std::string& title) const { return PressKeyInWindows(pid_, title, "Escape"); }

bool WebkitProgram::RequestClose(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

bool WebkitProgram::NumLockOn() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Bool on = False;
  XkbGetNamedIndicator(display, XInternAtom(display, "Num Lock", False), nullptr, &on, nullptr, nullptr);
  XCloseDisplay(display);
  return on == True;
}

int WebkitProgram::WaitForExit() {
  const auto deadline = Clock::now() + kPatience;
  while (Running()) {
    if (Clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      exited_ = true;
      return -1000;
    }
    Pause();
  }
  return exitCode_;
}

std::string WebkitProgram::Stdout() const {
  return fs::exists(path("stdout.txt")) ? ReadFileBytes(path("stdout.txt")) : "";
}
std::string WebkitProgram::Stderr() const {
  return fs::exists(path("stderr.txt")) ? ReadFileBytes(path("stderr.txt")) : "";
}

}  // namespace vorlix::test
