// The module's factory: one effect class, described from the plug-in's
// configuration record, whose instances are Plugin objects.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "formats/vst3/vst3_abi.h"
#include "framework/config.h"
#include "framework/host_interface.h"

namespace tl::vst3 {

inline constexpr const char* kEffectCategory = "Audio Module Class";
inline constexpr const char* kEffectSubCategories = "Fx|Equalizer";
inline constexpr const char* kSdkVersion = "VST 3.7.7";

// The class ID: two fixed words, then the manufacturer and unique IDs.
Uid MakeClassId(const iplug::Config& config);

class Factory final : public IPluginFactory3
{
public:
  // Creates the framework's host interface for a new instance; may throw.
  using InstanceMaker = std::function<std::unique_ptr<iplug::HostInterface>()>;

  Factory(iplug::Config config, InstanceMaker makeInstance);

  tresult TL_VST3_CALL queryInterface(const TUID queriedIid, void** obj) override;
  // The factory lives as long as the module; references are only counted.
  uint32 TL_VST3_CALL addRef() override;
  uint32 TL_VST3_CALL release() override;

  tresult TL_VST3_CALL getFactoryInfo(PFactoryInfo* info) override;
  int32 TL_VST3_CALL countClasses() override;
  tresult TL_VST3_CALL getClassInfo(int32 index, PClassInfo* info) override;
  tresult TL_VST3_CALL createInstance(FIDString cid, FIDString queriedIid, void** obj) override;
  tresult TL_VST3_CALL getClassInfo2(int32 index, PClassInfo2* info) override;
  tresult TL_VST3_CALL getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  tresult TL_VST3_CALL setHostContext(FUnknown* context) override;

  ~Factory() = default;

private:
  iplug::Config mConfig;
  Uid mClassId;
  InstanceMaker mMakeInstance;
  std::atomic<uint32> mRefCount{0};
};

}  // namespace tl::vst3
