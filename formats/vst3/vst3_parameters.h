// The plug-in's parameters as the host's controller sees them: IDs 0 .. n-1
// are the parameter indices, all in the root unit; the host bypass follows.
#pragma once

#include <string>

#include "formats/vst3/vst3_abi.h"
#include "framework/host_interface.h"

namespace tl::vst3 {

inline constexpr ParamID kHostBypassId = 0x10000;
inline constexpr const char* kHostBypassName = "Host Bypass";
inline constexpr const char* kRootUnitName = "Root";

class Parameters
{
public:
  explicit Parameters(iplug::HostInterface& host) : mHost(host) {}

  int32 Count() const { return mHost.NParams() + 1; }
  // The ID of the parameter at a list position, or false past the end.
  bool IdAt(int32 index, ParamID& id) const;
  bool Describe(int32 index, ParameterInfo& info) const;

  bool IsKnown(ParamID id) const { return id == kHostBypassId || Param(id) != nullptr; }
  double ToPlain(ParamID id, double normalized) const;
  double ToNormalized(ParamID id, double plain) const;
  bool DisplayText(ParamID id, double normalized, std::string& text) const;
  bool ParseText(ParamID id, const std::string& text, double& normalized) const;

private:
  const iplug::IParam* Param(ParamID id) const;

  iplug::HostInterface& mHost;
};

}  // namespace tl::vst3
