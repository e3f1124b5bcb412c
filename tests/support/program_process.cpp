#include "tests/support/program_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorlix::test {
namespace {

// Only the child runs this, between fork and exec.
[[noreturn]] void RunChild(const ProgramLaunch& launch, const std::vector<char*>& argv) {
  // The program must find its files through its own path, not the caller's folder.
  if (chdir(launch.folder.c_str()) != 0) _exit(120);
  setenv("XDG_RUNTIME_DIR", launch.folder.c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  // The window system's and the engine's libraries keep memory to the end;
  // only errors count here.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  for (const auto& [name, value] : launch.environment) setenv(name.c_str(), value.c_str(), 1);
  const auto target = [](const std::string& path) {
    return path.empty() ? open("/dev/null", O_WRONLY) : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  };
  const int out = target(launch.stdoutPath);
  const int err = target(launch.stderrPath);
  if (out < 0 || err < 0) _exit(121);
  dup2(out, 1);
  dup2(err, 2);
  execv(argv[0], argv.data());
  _exit(122);
}

std::string WindowSearch(int pid, const std::string& title) {
  return "xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name " + Quoted("^" + title + "$");
}

}  // namespace

int LaunchProgram(const ProgramLaunch& launch) {
  if (launch.argv.empty()) throw std::logic_error("no program to launch");
  // Made before the fork: the child only calls what is safe there.
  std::vector<char*> argv;
  for (const std::string& word : launch.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) RunChild(launch, argv);
  return pid;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return output;
  }
  std::array<char, 4096> buffer;
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    output.append(buffer.data(), got);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

std::string ReadIfThere(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Read with plain calls: a file stream throws when the process ends mid-read.
std::string ProcessFile(int pid, const char* name) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

bool ProcessGone(int pid) {
  // pid (comm) state ...: the name may hold blanks and parentheses.
  const std::string stat = ProcessFile(pid, "stat");
  const std::string::size_type close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

std::vector<unsigned long> VisibleWindows(int pid, const std::string& title) {
  std::vector<unsigned long> windows;
  std::istringstream found(RunCommand(WindowSearch(pid, title) + " 2>/dev/null"));
  for (unsigned long id = 0; found >> id;) windows.push_back(id);
  return windows;
}

bool PressKeyInWindows(int pid, const std::string& title, const std::string& key) {
  const std::vector<unsigned long> windows = VisibleWindows(pid, title);
  for (const unsigned long window : windows) {
    RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " key --clearmodifiers " + key +
               " >/dev/null 2>&1");
  }
  return !windows.empty();
}

}  // namespace vorlix::test
