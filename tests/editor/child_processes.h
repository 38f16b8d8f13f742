// What the test can see of its child processes through /proc.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace tl_test {

// The process's state letter from /proc ('R', 'S', 'Z' for a zombie ...);
// 0 when there is no such process (ended and reaped).
char ProcessState(pid_t pid);

// Running, not a zombie.
inline bool Running(pid_t pid)
{
  const char state = ProcessState(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

// This process's children whose command name (as /proc shows it, at most 15
// characters) equals name.
std::vector<pid_t> ChildrenNamed(const std::string& name);

// CPU time (user + system, seconds) the process and every process under it
// have used so far.
double CpuSecondsOfTree(pid_t root);

// The NAME=value entries a process started with.
std::vector<std::string> EnvironmentOf(pid_t pid);

}  // namespace tl_test
