/*
 * Carries parameter changes between the host, the editor and the plug-in. A host change is stored,
 * reported through OnParamChange and queued, and the timer replays the queue to the editor or,
 * after an overflow, sends every value. An editor change is stored and then reported to the host,
 * and requests that can change many values are wrapped so that the host learns afterwards which
 * values differ.
 */
#include "framework/plug_api_base.h"

#include <cmath>

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const InstanceInfo& info, const Config& config) : IPluginBase(info, config) {}

IPlugAPIBase::~IPlugAPIBase() = default;

void IPlugAPIBase::SetParameterValueFromHost(int paramIdx, double normalizedValue, int sampleOffset)
{
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  SetNormalizedFromHost(*param, normalizedValue);
  OnParamChange(paramIdx, kHost, sampleOffset);
  // A failed push sets the flag rather than waiting, which keeps this call free of locks.
  if (!mHostChanges.Push({paramIdx, param->Value()}))
    mHostChangesLost.store(true, std::memory_order_release);
}

void IPlugAPIBase::SetNormalizedFromHost(IParam& param, double normalizedValue)
{
  if (std::isnan(normalizedValue))
    return;
  // Echoed normalised (VST 2 floats) or in the parameter's unit (Ardour keeps
  // VST 3 values as floats of the plain value).
  const bool echo = static_cast<float>(normalizedValue) == static_cast<float>(param.GetNormalized()) ||
                    static_cast<float>(param.Constrain(param.FromNormalized(normalizedValue))) ==
                      static_cast<float>(param.Value());
  if (!echo)
    param.SetNormalized(normalizedValue);
}

void IPlugAPIBase::OnTimer()
{
  HostChange change{};
  while (mHostChanges.Pop(change))
    SendParameterValueFromDelegate(change.paramIdx, change.value, false);
  // Changes that found the queue full are covered by sending every value.
  if (mHostChangesLost.exchange(false, std::memory_order_acq_rel))
    SendCurrentParamValuesFromDelegate();
  OnIdle();
}

void IPlugAPIBase::BeginInformHostOfParamChange(int paramIdx)
{
  if (mHostCallbacks)
    mHostCallbacks->BeginEdit(paramIdx);
}

void IPlugAPIBase::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  if (mHostCallbacks)
    mHostCallbacks->PerformEdit(paramIdx, normalizedValue);
}

void IPlugAPIBase::EndInformHostOfParamChange(int paramIdx)
{
  if (mHostCallbacks)
    mHostCallbacks->EndEdit(paramIdx);
}

void IPlugAPIBase::OnEditorResized(int width, int height)
{
  if (mHostCallbacks)
    mHostCallbacks->ResizeEditorWindow(width, height);
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  param->SetNormalized(normalizedValue);
  // The host gets the normalised form of the stored, snapped and clamped value, which can differ
  // from what the editor sent.
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  OnParamChange(paramIdx, kUI, -1);
  IPluginBase::SendParameterValueFromUI(paramIdx, normalizedValue);
}

void IPlugAPIBase::SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* data)
{
  InformHostOfChangesMadeBy([&] { IPluginBase::SendArbitraryMsgFromUI(msgTag, ctrlTag, dataSize, data); });
}

void IPlugAPIBase::ChoosePresetFromHost(int idx)
{
  InformHostOfChangesMadeBy([&] { OnPresetChosenByHost(idx); });
}

void IPlugAPIBase::InformHostOfParamValuesChanged(const std::vector<double>& valuesBefore)
{
  std::vector<int> changed;
  // Only indices below both the parameter count and the snapshot size are compared, and the
  // comparison is exact.
  for (int i = 0; i < NParams() && i < static_cast<int>(valuesBefore.size()); ++i)
    if (GetParam(i)->Value() != valuesBefore[static_cast<std::size_t>(i)])
      changed.push_back(i);
  // No callback is made when nothing changed or when no host callbacks are set.
  if (mHostCallbacks && !changed.empty())
    mHostCallbacks->ParamValuesChanged(changed);
}

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  // An unknown index is dropped, so the host never sees a gesture for it.
  if (GetParam(paramIdx))
    BeginInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  if (GetParam(paramIdx))
    EndInformHostOfParamChange(paramIdx);
}

}  // namespace iplug
