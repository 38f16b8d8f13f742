/*
 * Turns the framework's edit, resize and value-change notifications into audioMaster calls on the
 * host callback, each carrying this effect's record. Without a host callback, every call does
 * nothing and yields 0.
 */
#include "formats/vst2/vst2_host_callbacks.h"

namespace vst2 {

intptr_t HostCallbacks::Call(int32_t opcode, int32_t index, intptr_t value, float opt) const
{
  return mHost ? mHost(mEffect, opcode, index, value, nullptr, opt) : 0;
}

void HostCallbacks::BeginEdit(int paramIdx)
{
  Call(audioMasterBeginEdit, paramIdx, 0, 0.0f);
}

void HostCallbacks::PerformEdit(int paramIdx, double normalizedValue)
{
  Call(audioMasterAutomate, paramIdx, 0, static_cast<float>(normalizedValue));
}

void HostCallbacks::EndEdit(int paramIdx)
{
  Call(audioMasterEndEdit, paramIdx, 0, 0.0f);
}

void HostCallbacks::ParamValuesChanged(const std::vector<int>& paramIdxs)
{
  // Without readNormalized, only the display refresh reaches the host.
  if (readNormalized)
    for (const int paramIdx : paramIdxs)
      PerformEdit(paramIdx, readNormalized(paramIdx));
  Call(audioMasterUpdateDisplay, 0, 0, 0.0f);
}

void HostCallbacks::ResizeEditorWindow(int width, int height)
{
  // The editor's rect is updated before the host is asked to resize, so the host reads the new
  // size if it queries effEditGetRect while handling the request.
  if (onEditorResized)
    onEditorResized(width, height);
  Call(audioMasterSizeWindow, width, height, 0.0f);
}

}  // namespace vst2
