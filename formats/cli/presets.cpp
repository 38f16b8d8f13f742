/*
 * Lists and resolves presets. Factory presets are the plug-in's program slots, named in slot
 * order. User presets are the ".fxp" files directly inside the settings folder, listed without the
 * extension and sorted. Both lookups throw a usage error that lists the valid names. A user preset
 * path is built only for a name found in that listing.
 */
#include "formats/cli/presets.h"

#include <algorithm>
#include <filesystem>

#include "formats/cli/cli_error.h"
#include "framework/host_interface.h"
#include "framework/ini_path.h"

namespace tlcli {

namespace {

constexpr std::string_view kPresetExtension = ".fxp";

std::string QuotedList(const std::vector<std::string>& names)
{
  std::string list;
  for (const auto& name : names)
    list += "\n  \"" + name + "\"";
  return list;
}

}  // namespace

std::vector<std::string> FactoryPresetNames(const iplug::HostInterface& host)
{
  std::vector<std::string> names;
  // The vector position equals the program index, so FindFactoryPreset's position is the slot.
  for (int i = 0; i < host.NPrograms(); ++i)
    names.push_back(host.GetProgramName(i));
  return names;
}

int FindFactoryPreset(const iplug::HostInterface& host, const std::string& name)
{
  const std::vector<std::string> names = FactoryPresetNames(host);
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end())
    throw UsageError("unknown preset \"" + name + "\"; the factory presets are:" + QuotedList(names));
  return static_cast<int>(found - names.begin());
}

std::string SettingsFolder(const iplug::HostInterface& host)
{
  std::string folder;
  iplug::INIPath(folder, host.Plug().GetPluginName());
  return folder;
}

std::vector<std::string> UserPresetNames(const std::string& folder)
{
  std::vector<std::string> names;
  if (folder.empty())
    return names;
  std::error_code error;
  // Any directory error ends the loop without throwing. A missing or unreadable folder yields an
  // empty list.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
  {
    const std::string file = it->path().filename().string();
    // The file must be longer than the extension, so a file named just ".fxp" is not listed. The
    // match is case-sensitive.
    if (file.size() > kPresetExtension.size() && file.ends_with(kPresetExtension))
      names.push_back(file.substr(0, file.size() - kPresetExtension.size()));
  }
  // Sorting makes the listing independent of the order the directory returns.
  std::sort(names.begin(), names.end());
  return names;
}

std::string UserPresetPath(const std::string& folder, const std::string& name)
{
  const std::vector<std::string> names = UserPresetNames(folder);
  if (std::find(names.begin(), names.end(), name) == names.end())
  {
    std::string message = "unknown user preset \"" + name + "\" in " + (folder.empty() ? "(no settings folder)" : folder);
    message += names.empty() ? "; there are no user presets" : "; the user presets are:" + QuotedList(names);
    throw UsageError(message);
  }
  // Names come from filename(), so a listed name contains no path separator and the joined path
  // stays inside the folder.
  return folder + "/" + name + std::string(kPresetExtension);
}

}  // namespace tlcli
