#pragma once

#include <string>

namespace iplug {

// The per-user settings folder of a plug-in: $XDG_CONFIG_HOME/<pluginName>
// when that variable holds an absolute path, else $HOME/.config/<pluginName>
// (the home folder from the user database when HOME is unset). Empty when no
// home folder can be found. Creates nothing.
void INIPath(std::string& path, const char* pluginName);

}  // namespace iplug
