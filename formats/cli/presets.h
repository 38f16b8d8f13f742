#pragma once

#include <string>
#include <vector>

namespace iplug {
class HostInterface;
}

namespace tlcli {

// The plug-in's preset slots (its programs) in slot order.
std::vector<std::string> FactoryPresetNames(const iplug::HostInterface& host);
// Slot of the preset with exactly this name; throws CliError (usage) listing the valid names.
int FindFactoryPreset(const iplug::HostInterface& host, const std::string& name);

// The plug-in's settings folder ($XDG_CONFIG_HOME/<plug-in name>, else
// $HOME/.config/<plug-in name>); empty when there is no home folder.
std::string SettingsFolder(const iplug::HostInterface& host);
// User preset names: the ".fxp" files directly in the folder, sorted.
std::vector<std::string> UserPresetNames(const std::string& folder);
// The file of an existing user preset; throws CliError (usage) for a name that
// is not one of UserPresetNames, so a name can never lead outside the folder.
std::string UserPresetPath(const std::string& folder, const std::string& name);

}  // namespace tlcli
