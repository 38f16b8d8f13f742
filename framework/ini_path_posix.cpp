/*
 * Finds the per-user settings folder on POSIX. An absolute XDG_CONFIG_HOME wins. Otherwise the
 * path is the home folder plus .config, where home comes from HOME or, when that is unset or
 * empty, from the user database.
 */
#include "framework/ini_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace iplug {

namespace {

std::string HomeFolder()
{
  if (const char* home = std::getenv("HOME"); home && *home)
    return home;
  // 16384 bytes hold the entry's strings. A lookup that fails or finds no entry gives an empty
  // home, and so an empty path.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

void INIPath(std::string& path, const char* pluginName)
{
  const std::string name = pluginName ? pluginName : "";
  // Relative values are invalid by the XDG rules and are ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
  {
    path = std::string(config) + "/" + name;
    return;
  }
  const std::string home = HomeFolder();
  path = home.empty() ? std::string() : home + "/.config/" + name;
}

}  // namespace iplug
