// One plug-in instance as a VST 3 single-component effect: the same object is
// the component, the audio processor, the edit controller and the unit list.
// It translates the host's calls into HostInterface calls.
//
// Threads: process on the audio thread; setupProcessing, setProcessing,
// setActive, state and the controller calls on the host's user-interface
// thread. Hosts may move the controller calls to another non-audio thread
// and set state while processing runs, so every call that touches more than
// atomics, and the editor's run-loop handlers, run under one recursive lock
// (ControllerLock), which the audio thread never takes.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "formats/vst3/vst3_abi.h"
#include "formats/vst3/vst3_parameters.h"
#include "framework/host_callbacks.h"
#include "framework/host_interface.h"

namespace tl::vst3 {

// The component and the controller both have setState and getState with the
// same signature; these give each pair names of its own.
class ComponentWithOwnState : public IComponent
{
public:
  tresult TL_VST3_CALL setState(IBStream* state) final { return setComponentStream(state); }
  tresult TL_VST3_CALL getState(IBStream* state) final { return getComponentStream(state); }

protected:
  ~ComponentWithOwnState() = default;
  virtual tresult setComponentStream(IBStream* state) = 0;
  virtual tresult getComponentStream(IBStream* state) = 0;
};

class EditControllerWithOwnState : public IEditController
{
public:
  tresult TL_VST3_CALL setState(IBStream* state) final { return setControllerState(state); }
  tresult TL_VST3_CALL getState(IBStream* state) final { return getControllerState(state); }

protected:
  ~EditControllerWithOwnState() = default;
  virtual tresult setControllerState(IBStream* state) = 0;
  virtual tresult getControllerState(IBStream* state) = 0;
};

class Plugin final : public ComponentWithOwnState, public IAudioProcessor, public EditControllerWithOwnState,
                     public IUnitInfo,
                     private iplug::IHostCallbacks
{
public:
  // Starts with one reference, owned by the caller.
  explicit Plugin(std::unique_ptr<iplug::HostInterface> host);

  iplug::HostInterface& Host() { return *mHost; }
  // Held by the controller calls and the editor view's handlers.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> ControllerLock()
  {
    return std::unique_lock<std::recursive_mutex>(mLock);
  }

  // FUnknown
  tresult TL_VST3_CALL queryInterface(const TUID queriedIid, void** obj) override;
  uint32 TL_VST3_CALL addRef() override;
  uint32 TL_VST3_CALL release() override;

  // IPluginBase (reached through the component and through the controller)
  tresult TL_VST3_CALL initialize(FUnknown* context) override;
  tresult TL_VST3_CALL terminate() override;

  // IComponent
  tresult TL_VST3_CALL getControllerClassId(TUID classId) override;
  tresult TL_VST3_CALL setIoMode(IoMode mode) override;
  int32 TL_VST3_CALL getBusCount(MediaType type, BusDirection dir) override;
  tresult TL_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
  tresult TL_VST3_CALL getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
  tresult TL_VST3_CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
  tresult TL_VST3_CALL setActive(TBool state) override;
  // [state chunk][int32 host bypass]
  tresult setComponentStream(IBStream* state) override;
  tresult getComponentStream(IBStream* state) override;

  // IAudioProcessor
  tresult TL_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) override;
  tresult TL_VST3_CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
  tresult TL_VST3_CALL canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 TL_VST3_CALL getLatencySamples() override;
  tresult TL_VST3_CALL setupProcessing(ProcessSetup& setup) override;
  tresult TL_VST3_CALL setProcessing(TBool state) override;
  tresult TL_VST3_CALL process(ProcessData& data) override;
  uint32 TL_VST3_CALL getTailSamples() override;

  // IEditController. The controller has no state of its own: the component's
  // state holds every value, and the controller shares them.
  tresult TL_VST3_CALL setComponentState(IBStream* state) override;
  tresult setControllerState(IBStream* state) override;
  tresult getControllerState(IBStream* state) override;
  int32 TL_VST3_CALL getParameterCount() override;
  tresult TL_VST3_CALL getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
  tresult TL_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
  tresult TL_VST3_CALL getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
  ParamValue TL_VST3_CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
  ParamValue TL_VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) override;
  ParamValue TL_VST3_CALL getParamNormalized(ParamID id) override;
  tresult TL_VST3_CALL setParamNormalized(ParamID id, ParamValue value) override;
  tresult TL_VST3_CALL setComponentHandler(IComponentHandler* handler) override;
  IPlugView* TL_VST3_CALL createView(FIDString name) override;

  // IUnitInfo: one root unit with one program list, the preset slots.
  int32 TL_VST3_CALL getUnitCount() override;
  tresult TL_VST3_CALL getUnitInfo(int32 unitIndex, UnitInfo& info) override;
  int32 TL_VST3_CALL getProgramListCount() override;
  tresult TL_VST3_CALL getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
  tresult TL_VST3_CALL getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
  tresult TL_VST3_CALL getProgramInfo(ProgramListID listId, int32 programIndex, const char* attributeId,
                                      String128 attributeValue) override;
  tresult TL_VST3_CALL hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
  tresult TL_VST3_CALL getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                           String128 name) override;
  UnitID TL_VST3_CALL getSelectedUnit() override;
  tresult TL_VST3_CALL selectUnit(UnitID unitId) override;
  tresult TL_VST3_CALL getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                    UnitID& unitId) override;
  tresult TL_VST3_CALL setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;

private:
  ~Plugin();

  // IHostCallbacks: the editor's gestures go to the host's component handler.
  void BeginEdit(int paramIdx) override;
  void PerformEdit(int paramIdx, double normalizedValue) override;
  void EndEdit(int paramIdx) override;
  void ResizeEditorWindow(int width, int height) override;
  void ParamValuesChanged(const std::vector<int>& paramIdxs) override;

  void ApplyParameterChanges(IParameterChanges* changes);
  void ReleaseComponentHandler();
  void ChooseProgram(int program);
  // The program the program change shows: the host's last choice, or the
  // current preset slot once the plug-in itself has loaded another preset.
  int ShownProgram() const;

  std::atomic<uint32> mRefCount{1};
  std::unique_ptr<iplug::HostInterface> mHost;
  Parameters mParameters;
  std::recursive_mutex mLock;
  int mInitializeCount = 0;
  // -1: none since the plug-in loaded a preset of its own.
  std::atomic<int> mChosenProgram{-1};
  bool mChoosingProgram = false;
  IComponentHandler* mComponentHandler = nullptr;
  // Bus state: channels of both buses (1 or 2), whether each bus is active.
  std::atomic<int> mChannels{2};
  std::atomic<bool> mInputActive{true};
  std::atomic<bool> mOutputActive{true};
};

}  // namespace tl::vst3
