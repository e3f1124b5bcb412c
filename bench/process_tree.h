// A program and the processes it started (WebKit's web and network
// processes), as the kernel accounts their memory.
#pragma once

#include <string>
#include <vector>

namespace vorlix::bench {

struct ProcessMemory {
  int pid = 0;
  std::string command;  // the kernel's name of it, 15 characters at most
  long pssKb = 0;       // proportional set size: shared pages split among their users
};

// `pid` first, then its descendants; processes that end meanwhile are left out.
std::vector<ProcessMemory> ProcessTree(int pid);

// Whether every one of them has ended (a zombie counts as ended).
bool AllEnded(const std::vector<ProcessMemory>& processes);

}  // namespace vorlix::bench
