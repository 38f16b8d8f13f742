/*
 * Implements the two listing commands. Each opens a fresh plug-in instance and prints a table to
 * stdout: the parameters with their ranges and defaults, or the factory presets by slot followed
 * by the user presets in the settings folder.
 */
#include "formats/cli/info_commands.h"

#include <cstdio>
#include <string>

#include "formats/cli/cli_error.h"
#include "formats/cli/param_settings.h"
#include "formats/cli/plugin_instance.h"
#include "formats/cli/presets.h"

namespace tlcli {

int RunParamsCommand()
{
  const auto host = OpenTavrikLumeq();
  std::printf("%5s  %-22s %-5s %-16s %-8s %s\n", "index", "name", "unit", "range", "default", "step");
  for (int i = 0; i < host->NParams(); ++i)
  {
    const iplug::IParam& param = *host->Plug().GetParam(i);
    // Switches print as off/on. Their default is shown as on when it is at least 0.5.
    const bool isSwitch = param.Type() == iplug::IParam::kTypeBool;
    const std::string range = isSwitch ? "off/on" : FormatNumber(param.GetMin()) + " .. " + FormatNumber(param.GetMax());
    const std::string defaultValue =
      isSwitch ? (param.GetDefault() >= 0.5 ? "on" : "off") : FormatNumber(param.GetDefault());
    // An empty unit label is printed as "-" so the columns stay aligned.
    const std::string unit = *param.GetLabel() ? param.GetLabel() : "-";
    std::printf("%5d  %-22s %-5s %-16s %-8s %s\n", i, param.GetName(), unit.c_str(), range.c_str(),
                defaultValue.c_str(), FormatNumber(param.GetStep()).c_str());
  }
  return kExitOk;
}

int RunPresetsCommand()
{
  const auto host = OpenTavrikLumeq();
  std::printf("Factory presets:\n");
  const auto factory = FactoryPresetNames(*host);
  for (std::size_t i = 0; i < factory.size(); ++i)
    std::printf("  %2zu  %s\n", i, factory[i].c_str());

  // An empty folder means there is no settings folder. UserPresetNames returns nothing for it,
  // which prints "(none)".
  const std::string folder = SettingsFolder(*host);
  std::printf("User presets (%s):\n", folder.empty() ? "no settings folder" : folder.c_str());
  const auto user = UserPresetNames(folder);
  if (user.empty())
    std::printf("  (none)\n");
  for (const std::string& name : user)
    std::printf("  %s\n", name.c_str());
  return kExitOk;
}

}  // namespace tlcli
