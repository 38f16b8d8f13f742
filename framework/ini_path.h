#pragma once

#include <string>

namespace iplug {

// The per-user settings folder of a plug-in, as UTF-8 text. Creates nothing.
// Empty when the platform gives no such folder.
// - POSIX: $XDG_CONFIG_HOME/<pluginName> when that variable holds an absolute
//   path, else $HOME/.config/<pluginName> (the home folder from the user
//   database when HOME is unset).
// - Windows: the user's local application-data folder (the shell's known
//   folder, whether or not it exists yet), a backslash, <pluginName>.
void INIPath(std::string& path, const char* pluginName);

}  // namespace iplug
