// The plug-in's parameters as the host's controller sees them: IDs 0 .. n-1
// are the parameter indices, all in the root unit; the host bypass follows,
// then the program change, whose value picks a preset of the root unit's
// program list (the preset slots, in slot order).
#pragma once

#include <string>

#include "formats/vst3/vst3_abi.h"
#include "framework/host_interface.h"

namespace tl::vst3 {

inline constexpr ParamID kHostBypassId = 0x10000;
inline constexpr const char* kHostBypassName = "Host Bypass";
inline constexpr ParamID kProgramChangeId = 0x10001;
inline constexpr const char* kProgramChangeName = "Preset";
inline constexpr const char* kRootUnitName = "Root";
inline constexpr ProgramListID kFactoryProgramListId = 1;
inline constexpr const char* kFactoryProgramListName = "Factory Presets";

class Parameters
{
public:
  explicit Parameters(iplug::HostInterface& host) : mHost(host) {}

  int32 Count() const { return mHost.NParams() + (HasPrograms() ? 2 : 1); }
  // The ID of the parameter at a list position, or false past the end.
  bool IdAt(int32 index, ParamID& id) const;
  bool Describe(int32 index, ParameterInfo& info) const;

  bool IsKnown(ParamID id) const
  {
    return id == kHostBypassId || (id == kProgramChangeId && HasPrograms()) || Param(id) != nullptr;
  }
  bool HasPrograms() const { return mHost.NPrograms() > 0; }
  // The program change's value for a program, and the program a value picks.
  double ProgramToNormalized(int program) const;
  int NormalizedToProgram(double normalized) const;
  double ToPlain(ParamID id, double normalized) const;
  double ToNormalized(ParamID id, double plain) const;
  bool DisplayText(ParamID id, double normalized, std::string& text) const;
  bool ParseText(ParamID id, const std::string& text, double& normalized) const;

private:
  const iplug::IParam* Param(ParamID id) const;

  iplug::HostInterface& mHost;
};

}  // namespace tl::vst3
