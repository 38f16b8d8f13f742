#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace iplug {
class HostInterface;
class IParam;
}  // namespace iplug

namespace tlcli {

// One "--set NAME=VALUE": the parameter and the value in its own unit.
struct ParamSetting
{
  int paramIdx = -1;
  double value = 0.0;
};

// Index of the parameter with exactly this name, or -1.
int FindParam(const iplug::HostInterface& host, std::string_view name);

// Splits "NAME=VALUE" at its last '=' and checks both against the plug-in's
// parameters: unknown names get the closest one suggested, values outside the
// range get the range. Throws CliError (usage).
ParamSetting ParseSetting(const iplug::HostInterface& host, const std::string& text);

// Sets the value as a host does, through a normalised value; the normalised
// value is chosen so that the parameter lands on exactly the value asked for
// where the shape allows it.
void ApplySetting(iplug::HostInterface& host, const ParamSetting& setting);

// Shortest decimal text that reads back to the same double ("8000", "0.7").
std::string FormatNumber(double value);
// "20 .. 20000 Hz", "off/on"
std::string DescribeRange(const iplug::IParam& param);
// "on", "8000 Hz", "10"
std::string DescribeValue(const iplug::IParam& param, double value);

}  // namespace tlcli
