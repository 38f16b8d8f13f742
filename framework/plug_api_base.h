#pragma once

#include <atomic>
#include <vector>

#include "framework/host_callbacks.h"
#include "framework/lock_free_queue.h"
#include "framework/plugin_base.h"

namespace iplug {

// The part of a plug-in that talks to the host: host parameter changes, the
// host's view of editor changes, and the user-interface timer.
class IPlugAPIBase : public IPluginBase
{
public:
  // The host's user-interface thread calls OnTimer at this interval for the
  // whole life of the object.
  static constexpr int kTimerIntervalMs = 50;
  // Host changes waiting for the editor; beyond this the editor gets a full refresh.
  static constexpr std::size_t kHostChangeQueueSize = 1024;

  IPlugAPIBase(const InstanceInfo& info, const Config& config);
  ~IPlugAPIBase() override;

  void SetHostCallbacks(IHostCallbacks* callbacks) { mHostCallbacks = callbacks; }

  // The host sets a parameter from a normalised value. Any thread, the audio
  // thread included: it neither allocates nor locks. The editor hears of it at
  // the next timer tick.
  void SetParameterValueFromHost(int paramIdx, double normalizedValue, int sampleOffset = -1);
  // Stores a host's normalised value in param. A value equal to the current
  // one at single precision keeps the exact value: hosts echo the values
  // they are told, as floats (Ardour), and a shape's round trip would move
  // them (a preset's 4000 Hz back as 3999.9993 Hz, which the engine reads as
  // 3999 Hz).
  static void SetNormalizedFromHost(IParam& param, double normalizedValue);

  // One tick of the user-interface timer: passes the queued host changes to
  // the editor in arrival order, then calls OnIdle.
  void OnTimer();
  virtual void OnIdle() {}

  void BeginInformHostOfParamChange(int paramIdx);
  void InformHostOfParamChange(int paramIdx, double normalizedValue);
  void EndInformHostOfParamChange(int paramIdx);

  // Editor entry points: the value is set, the host is told, then OnParamChange (kUI).
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;
  // The editor's requests go to OnMessage; the host is told of every value a
  // request changed (a preset the editor loaded), so its views stay current.
  void SendArbitraryMsgFromUI(int msgTag, int ctrlTag = -1, int dataSize = 0, const void* data = nullptr) override;

  // The host picked preset idx from the plug-in's own list:
  // OnPresetChosenByHost loads it, and the host is told of the changed values.
  void ChoosePresetFromHost(int idx);

protected:
  void OnEditorResized(int width, int height) override;
  // Runs change (user-interface thread), then tells the host of every value
  // it changed: for changes the host did not make and no gesture reported.
  template <class Change>
  void InformHostOfChangesMadeBy(Change&& change)
  {
    const std::vector<double> before = CopyParamValues();
    change();
    InformHostOfParamValuesChanged(before);
  }

private:
  struct HostChange
  {
    int paramIdx;
    double value;
  };

  void InformHostOfParamValuesChanged(const std::vector<double>& valuesBefore);

  IHostCallbacks* mHostCallbacks = nullptr;
  LockFreeQueue<HostChange, kHostChangeQueueSize> mHostChanges;
  std::atomic<bool> mHostChangesLost{false};
};

}  // namespace iplug
