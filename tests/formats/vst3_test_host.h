// Our own VST 3 test host: loads the built module the way a host does
// (ModuleEntry on Linux, InitDll on Windows, then GetPluginFactory) and drives instances through the
// interfaces only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/vst3/vst3_abi.h"
#include "tests/formats/plugin_module.h"
#include "tests/formats/vst3_host_objects.h"
#include "tests/support/settings_home.h"
#include "tests/support/temp_folder.h"

namespace tl_test::vst3 {

// The module, loaded once per test program and kept until it ends.
class Vst3Module
{
public:
  static Vst3Module& Get();

  IPluginFactory* Factory() const { return mFactory; }
  // The interface, or nullptr when the factory lacks it.
  IPluginFactory3* Factory3() const;
  // The one class's ID as the factory reports it.
  std::vector<char> ClassId() const;

private:
  Vst3Module();

  // The plug-in's settings folder lives here, not in the user's home.
  TempFolder mConfigHome{"tl_vst3_config"};
  SettingsHome mSettingsHome{mConfigHome.Path()};
  std::unique_ptr<PluginModule> mModule;
  IPluginFactory* mFactory = nullptr;
};

// Asks obj for an interface; the caller owns the reference.
template <class Interface>
Interface* Query(FUnknown* obj)
{
  void* found = nullptr;
  if (!obj || obj->queryInterface(Interface::kIid.bytes, &found) != kResultOk)
    return nullptr;
  return static_cast<Interface*>(found);
}

// One plug-in instance, initialised as component and again as controller (the
// order Ardour uses for a single-object plug-in), with a component handler.
class Vst3Instance
{
public:
  explicit Vst3Instance(const std::string& hostName = "TL Test Host");
  ~Vst3Instance();
  Vst3Instance(const Vst3Instance&) = delete;
  Vst3Instance& operator=(const Vst3Instance&) = delete;

  IComponent& Component() { return *mComponent; }
  IAudioProcessor& Processor() { return *mProcessor; }
  IEditController& Controller() { return *mController; }
  ComponentHandler& Handler() { return mHandler; }

  // Bus arrangement, processing set-up, activation and processing on.
  bool Start(double sampleRate, int maxBlockSize, int32 sampleSize = kSample32, int channels = 2);
  void Stop();

  // One block; changes may be null. in may equal out (in place).
  tresult Process(float** in, float** out, int channels, int nFrames, IParameterChanges* changes = nullptr);
  tresult Process(double** in, double** out, int channels, int nFrames, IParameterChanges* changes = nullptr);

  std::vector<uint8_t> GetState();
  tresult SetState(const std::vector<uint8_t>& bytes);

  double Normalized(ParamID id) { return mController->getParamNormalized(id); }
  double Plain(ParamID id) { return mController->normalizedParamToPlain(id, Normalized(id)); }

private:
  template <class S>
  tresult ProcessBlock(S** in, S** out, int channels, int nFrames, IParameterChanges* changes, int32 sampleSize);

  HostApplication mApplication;
  ComponentHandler mHandler;
  IComponent* mComponent = nullptr;
  IAudioProcessor* mProcessor = nullptr;
  IEditController* mController = nullptr;
  bool mStarted = false;
};

}  // namespace tl_test::vst3
