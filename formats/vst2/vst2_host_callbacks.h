// What the plug-in tells a VST2 host: edits from the editor become
// audioMasterBeginEdit / audioMasterAutomate / audioMasterEndEdit, an editor
// size change becomes audioMasterSizeWindow, values the plug-in changed by
// itself (a preset loaded in the editor) become audioMasterAutomate per value
// and one audioMasterUpdateDisplay.
#pragma once

#include <functional>
#include <vector>

#include "formats/vst2/vst2_abi.h"
#include "framework/host_callbacks.h"

namespace vst2 {

class HostCallbacks final : public iplug::IHostCallbacks
{
public:
  HostCallbacks(HostCallback host, AEffect* effect) : mHost(host), mEffect(effect) {}

  void BeginEdit(int paramIdx) override;
  void PerformEdit(int paramIdx, double normalizedValue) override;
  void EndEdit(int paramIdx) override;
  void ResizeEditorWindow(int width, int height) override;
  void ParamValuesChanged(const std::vector<int>& paramIdxs) override;

  // The normalised value of a parameter, for ParamValuesChanged.
  std::function<double(int paramIdx)> readNormalized;

  // Told of every size the editor asks for, before the host is.
  std::function<void(int width, int height)> onEditorResized;

private:
  intptr_t Call(int32_t opcode, int32_t index, intptr_t value, float opt) const;

  HostCallback mHost;
  AEffect* mEffect;
};

}  // namespace vst2
