// Processing set-up: sample rate, block size, suspend/resume, channels.
#include <cmath>

#include "formats/vst2/vst2_effect.h"
#include "formats/vst2/vst2_strings.h"

namespace vst2 {

namespace {

// Longer process calls are cut into blocks of this size by the framework, so
// a host's huge maximum never turns into huge buffers.
constexpr intptr_t kLargestBlockSize = 65536;

}  // namespace

void Vst2Effect::SetSampleRate(float rate)
{
  // Applied at the next resume; a rate that is not a positive number is ignored.
  if (rate > 0.0f && std::isfinite(rate))
    mSampleRate = static_cast<double>(rate);
}

void Vst2Effect::SetBlockSize(intptr_t frames)
{
  if (frames >= 1)
    mBlockSize = static_cast<int>(frames < kLargestBlockSize ? frames : kLargestBlockSize);
}

void Vst2Effect::SetMainsOn(bool on)
{
  if (!on)
  {
    if (mResumed)
    {
      mResumed = false;
      mInstance->SetProcessing(false);
    }
    return;
  }
  // Hosts resume twice, the second time while audio may already run: with
  // nothing changed that must not touch the buffers the audio thread uses.
  if (mResumed && mSampleRate == mAppliedSampleRate && mBlockSize == mAppliedBlockSize)
    return;
  if (mInstance->SetupProcessing(mSampleRate, mBlockSize))
  {
    mAppliedSampleRate = mSampleRate;
    mAppliedBlockSize = mBlockSize;
  }
  mResumed = true;
}

intptr_t Vst2Effect::SetSpeakerArrangement(const VstSpeakerArrangement* input, const VstSpeakerArrangement* output)
{
  if (!input || !output)
    return 0;
  for (const iplug::IOConfig& config : mInstance->Plug().GetIOConfigs())
  {
    if (config.nInputs == input->numChannels && config.nOutputs == output->numChannels)
    {
      mInputs.store(config.nInputs, std::memory_order_relaxed);
      mOutputs.store(config.nOutputs, std::memory_order_relaxed);
      return 1;
    }
  }
  return 0;
}

intptr_t Vst2Effect::GetPinProperties(bool input, int32_t index, VstPinProperties* props) const
{
  const int count = input ? mEffect.numInputs : mEffect.numOutputs;
  if (!props || index < 0 || index >= count)
    return 0;
  const bool stereo = (input ? mInputs : mOutputs).load(std::memory_order_relaxed) == 2;
  const std::string number = std::to_string(index + 1);
  *props = VstPinProperties{};
  CopyToHost(props->label, (input ? "Input " : "Output ") + number, sizeof(props->label));
  CopyToHost(props->shortLabel, (input ? "In " : "Out ") + number, sizeof(props->shortLabel));
  props->flags = kVstPinIsActive | (stereo && index == 0 ? kVstPinIsStereo : 0);
  props->arrangementType = stereo ? kSpeakerArrStereo : kSpeakerArrMono;
  return 1;
}

}  // namespace vst2
