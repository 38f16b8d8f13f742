#include "child_processes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace tl_test {

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

char ProcessState(pid_t pid)
{
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  // pid (comm) state ...: the name may hold spaces and parentheses, the last ")" ends it.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size())
    return 0;
  return stat[close + 2];
}

std::vector<pid_t> ChildrenNamed(const std::string& name)
{
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
  {
    const std::string text = entry.path().filename().string();
    if (text.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const std::string stat = ReadAll(entry.path() / "stat");
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
      continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && stat.substr(open + 1, close - open - 1) == name.substr(0, 15))
      children.push_back(static_cast<pid_t>(std::stol(text)));
  }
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
