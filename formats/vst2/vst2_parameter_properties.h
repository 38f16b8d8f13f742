// effGetParameterProperties: how a host should present a parameter.
#pragma once

#include <string_view>

#include "formats/vst2/vst2_abi.h"
#include "framework/param.h"

namespace vst2 {

// On/off parameters are switches; whole-number parameters (the stepped ones)
// give their range and step when integerRange is true; the label is the
// name with the unit ("Lower limit (Hz)"). Nothing else is claimed:
// continuous parameters carry no step.
VstParameterProperties DescribeParameter(const iplug::IParam& param, bool integerRange);

// Ardour 7 sets its control's range from minInteger and maxInteger, then
// passes the control's values (2 .. 50) to setParameter unchanged, where
// VST 2 takes 0 .. 1: the parameter jumps to its maximum. Such hosts get no
// integer range.
bool HostMisreadsIntegerRange(std::string_view hostProductName);

}  // namespace vst2
