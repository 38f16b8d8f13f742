#include "child_processes.h"

#include <cerrno>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace tl_test {

namespace {

// What a /proc file holds; "" when it cannot be read. Not through a stream:
// a process that ends while its file is read makes read() fail (ESRCH), and
// the standard library's file buffer throws for that.
std::string ReadAll(const std::filesystem::path& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return {};
  std::string text;
  char buffer[4096];
  for (;;)
  {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
    {
      if (n < 0)
        text.clear();
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

struct ProcessStat
{
  pid_t pid = 0;
  std::string name;  // as /proc shows it, at most 15 characters
  pid_t parent = 0;
  char state = 0;
  unsigned long long cpuTicks = 0;  // utime + stime
};

// "pid (comm) fields...": the name may hold spaces and parentheses, the last ")" ends it.
bool ReadStat(const std::filesystem::path& statPath, ProcessStat& out)
{
  const std::string stat = ReadAll(statPath);
  const std::size_t open = stat.find('(');
  const std::size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return false;
  out.name = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
  std::string skip;
  unsigned long long user = 0, system = 0;
  rest >> out.state >> out.parent;
  for (int i = 0; i < 9; ++i)
    rest >> skip;
  rest >> user >> system;
  out.cpuTicks = user + system;
  return static_cast<bool>(rest);
}

// Every process /proc shows (those that end meanwhile are left out).
std::vector<ProcessStat> AllProcesses()
{
  std::vector<ProcessStat> all;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
  {
    const std::string text = entry.path().filename().string();
    if (text.find_first_not_of("0123456789") != std::string::npos)
      continue;
    ProcessStat stat;
    stat.pid = static_cast<pid_t>(std::stol(text));
    if (ReadStat(entry.path() / "stat", stat))
      all.push_back(std::move(stat));
  }
  return all;
}

}  // namespace

double CpuSecondsOfTree(pid_t root)
{
  const std::vector<ProcessStat> all = AllProcesses();
  std::vector<pid_t> tree{root};
  unsigned long long ticks = 0;
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const ProcessStat& stat : all)
    {
      if (stat.pid == tree[i])
        ticks += stat.cpuTicks;
      if (stat.parent == tree[i])
        tree.push_back(stat.pid);
    }
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

char ProcessState(pid_t pid)
{
  ProcessStat stat;
  return ReadStat("/proc/" + std::to_string(pid) + "/stat", stat) ? stat.state : 0;
}

std::vector<pid_t> ChildrenNamed(const std::string& name)
{
  std::vector<pid_t> children;
  for (const ProcessStat& stat : AllProcesses())
    if (stat.parent == ::getpid() && stat.name == name.substr(0, 15))
      children.push_back(stat.pid);
  return children;
}

std::vector<std::string> EnvironmentOf(pid_t pid)
{
  const std::string text = ReadAll("/proc/" + std::to_string(pid) + "/environ");
  std::vector<std::string> entries;
  for (std::size_t start = 0; start < text.size();)
  {
    const std::size_t end = text.find('\0', start);
    entries.push_back(text.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return entries;
}

}  // namespace tl_test
