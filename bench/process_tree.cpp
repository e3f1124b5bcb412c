#include "bench/process_tree.h"

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace vorlix::bench {
namespace {

struct Stat {
  bool ok = false;
  std::string command;
  std::string state;
  int parent = 0;
};

Stat ReadStat(int pid) {
  Stat stat;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // pid (command) state parent ...: the command may hold blanks and parentheses.
  const std::string::size_type open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return stat;
  stat.command = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 1));
  stat.ok = static_cast<bool>(rest >> stat.state >> stat.parent);
  return stat;
}

long PssKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
  }
  return -1;
}

std::vector<int> AllPids() {
  std::vector<int> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (const dirent* entry = readdir(proc)) {
    const std::string name = entry->d_name;
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) pids.push_back(std::stoi(name));
  }
  closedir(proc);
  return pids;
}

}  // namespace

std::vector<ProcessMemory> ProcessTree(int pid) {
  std::vector<int> tree = {pid};
  const std::vector<int> pids = AllPids();
  for (std::size_t at = 0; at < tree.size(); ++at) {
    for (const int other : pids) {
      const Stat stat = ReadStat(other);
      if (stat.ok && stat.parent == tree[at]) tree.push_back(other);
    }
  }
  std::vector<ProcessMemory> processes;
  for (const int member : tree) {
    const Stat stat = ReadStat(member);
    const long pss = PssKb(member);
    if (stat.ok && stat.state != "Z" && pss >= 0) processes.push_back({member, stat.command, pss});
  }
  return processes;
}

bool AllEnded(const std::vector<ProcessMemory>& processes) {
  for (const ProcessMemory& process : processes) {
    const Stat stat = ReadStat(process.pid);
    // A pid used again by another program does not count as this one.
    if (stat.ok && stat.state != "Z" && stat.state != "X" && stat.command == process.command) return false;
  }
  return true;
}

}  // namespace vorlix::bench
