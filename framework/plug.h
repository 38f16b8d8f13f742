#pragma once

#include "framework/plug_api_base.h"
#include "framework/plug_processor.h"

namespace iplug {

// The base a plug-in class derives from:
//   class MyPlug final : public iplug::IPlug
//   { public: explicit MyPlug(const iplug::InstanceInfo& info) : IPlug(info, MakeMyConfig()) {...} };
// Hosts create it with MakePlug<MyPlug>(info) and drive it through HostInterface.
class IPlug : public IPlugAPIBase, public IPlugProcessor
{
public:
  IPlug(const InstanceInfo& info, const Config& config) : IPlugAPIBase(info, config), IPlugProcessor(config) {}
};

}  // namespace iplug
