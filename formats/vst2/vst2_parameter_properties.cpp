/*
 * Builds the effGetParameterProperties record for one parameter from its framework description,
 * and recognises by product name a host that must not be given integer ranges.
 */
#include "formats/vst2/vst2_parameter_properties.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "formats/vst2/vst2_strings.h"

namespace vst2 {

VstParameterProperties DescribeParameter(const iplug::IParam& param, bool integerRange)
{
  VstParameterProperties props{};
  // Hosts show the label as the parameter's name (Ardour replaces the name
  // with it), so it is the name, with the unit where there is one.
  std::string label = param.GetName();
  if (*param.GetLabel())
    label = label + " (" + param.GetLabel() + ")";
  CopyToHost(props.label, label, kVstMaxLabelLen);
  if (param.Type() == iplug::IParam::kTypeBool)
  {
    props.flags = kVstParameterIsSwitch;
  }
  else if (integerRange && param.GetStepped() && param.GetStep() >= 1.0 && param.GetStep() == std::round(param.GetStep()) &&
           param.GetMin() == std::round(param.GetMin()) && param.GetMax() == std::round(param.GetMax()))
  {
    // Reached only for stepped parameters whose step is a whole number of at least 1 and whose
    // minimum and maximum are whole. For example, min 2, max 50 and step 1 give 2, 50 and 1. A
    // step of 0.5 or a minimum of 0.5 falls through with no flags set.
    props.flags = kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep;
    props.minInteger = static_cast<int32_t>(param.GetMin());
    props.maxInteger = static_cast<int32_t>(param.GetMax());
    props.stepInteger = static_cast<int32_t>(param.GetStep());
    props.largeStepInteger = props.stepInteger;
  }
  return props;
}

bool HostMisreadsIntegerRange(std::string_view hostProductName)
{
  constexpr std::string_view kArdour = "ardour";
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // This is a case-insensitive substring search that lowers only the host's letters, since kArdour
  // is already lower case. "Ardour 7" matches, and an empty name never does.
  return std::search(hostProductName.begin(), hostProductName.end(), kArdour.begin(), kArdour.end(),
                     [&](char a, char b) { return lower(a) == b; }) != hostProductName.end();
}

}  // namespace vst2
