/*
 * Adapts host calls to one IPlug. Lifecycle, parameter and editor calls go straight to the
 * plug-in, while processing copies the host's float or double channels into planar double buffers
 * that the plug-in works in. SetupProcessing builds new buffers outside mProcessMutex and swaps
 * them in under it. Process only try-locks, so a block that meets a set-up in progress, or the
 * host bypass, passes its input through. Calls longer than the buffers are cut into slices of at
 * most mBuffers.frames.
 */
#include "framework/host_interface.h"

#include <algorithm>
#include <cmath>

namespace iplug {

HostInterface::HostInterface(std::unique_ptr<IPlug> plug) : mPlug(std::move(plug))
{
  // Buffers exist from construction at the plug-in's starting block size, so a block that arrives
  // before SetupProcessing still has storage.
  mBuffers = MakeBuffers(mPlug->GetBlockSize());
}

HostInterface::~HostInterface() = default;

void HostInterface::Open()
{
  mPlug->OnParamReset(kReset);
}

void HostInterface::Destroy()
{
  // After this mPlug is null, and every other method dereferences it.
  mPlug.reset();
}

bool HostInterface::SetupProcessing(double sampleRate, int maxBlockSize)
{
  // The negated comparison also rejects NaN, and isfinite rejects infinity.
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate) || maxBlockSize < 1)
    return false;
  // A host maximum of 100000 is set up as 65536; Process then splits longer calls.
  const int frames = std::min(maxBlockSize, kLargestBlockSize);
  // Made before anything changes: a failed allocation leaves the old set-up whole.
  Buffers buffers = MakeBuffers(frames);
  // Some hosts process before or during their set-up: such a block passes
  // its input through while the buffers and the plug-in change.
  std::lock_guard<std::mutex> lock(mProcessMutex);
  mPlug->SetSampleRate(sampleRate);
  mPlug->SetBlockSize(frames);
  // The old buffers move into the local, which is destroyed after the lock guard, so they are
  // freed once the lock is released.
  std::swap(mBuffers, buffers);
  mPlug->OnReset();
  return true;
}

void HostInterface::SetProcessing(bool on)
{
  // Only switching off resets; switching on does nothing.
  if (on)
    return;
  std::lock_guard<std::mutex> lock(mProcessMutex);
  mPlug->OnReset();
}

HostInterface::Buffers HostInterface::MakeBuffers(int maxBlockSize) const
{
  Buffers buffers;
  // Channel c starts c*frames into its storage: 2 inputs at 512 frames give 1024 doubles, with
  // pointers at 0 and 512.
  buffers.frames = std::clamp(maxBlockSize, 1, kLargestBlockSize);
  const auto frames = static_cast<std::size_t>(buffers.frames);
  const auto nIn = static_cast<std::size_t>(mPlug->MaxNChannels(kInput));
  const auto nOut = static_cast<std::size_t>(mPlug->MaxNChannels(kOutput));
  buffers.inputStorage.assign(nIn * frames, 0.0);
  buffers.outputStorage.assign(nOut * frames, 0.0);
  buffers.inputPtrs.resize(nIn);
  buffers.outputPtrs.resize(nOut);
  for (std::size_t c = 0; c < nIn; ++c)
    buffers.inputPtrs[c] = buffers.inputStorage.data() + c * frames;
  for (std::size_t c = 0; c < nOut; ++c)
    buffers.outputPtrs[c] = buffers.outputStorage.data() + c * frames;
  return buffers;
}

void HostInterface::ProcessFloat(const float* const* inputs, int nInputs, float* const* outputs, int nOutputs,
                                 int nFrames)
{
  Process(inputs, nInputs, outputs, nOutputs, nFrames);
}

void HostInterface::ProcessDouble(const double* const* inputs, int nInputs, double* const* outputs,
                                  int nOutputs, int nFrames)
{
  Process(inputs, nInputs, outputs, nOutputs, nFrames);
}

template <class S>
void HostInterface::Process(const S* const* inputs, int nInputs, S* const* outputs, int nOutputs, int nFrames)
{
  // A null array counts as no channels, and a negative count as zero, so later loops never index a
  // missing array.
  if (!inputs)
    nInputs = 0;
  if (!outputs)
    nOutputs = 0;
  nInputs = std::max(nInputs, 0);
  nOutputs = std::max(nOutputs, 0);
  std::unique_lock<std::mutex> lock(mProcessMutex, std::try_to_lock);
  // The try-lock fails only while a set-up or reset holds the lock; the block is then copied
  // through instead of waiting.
  if (!lock.owns_lock() || GetHostBypass())
  {
    PassThrough(inputs, nInputs, outputs, nOutputs, 0, std::max(nFrames, 0));
    return;
  }
  const int maxBlockSize = mBuffers.frames;
  // 1000 frames with 512-frame buffers run as slices of 512 at offset 0 and 488 at 512. A count of
  // zero or below runs no slice.
  for (int offset = 0; offset < nFrames; offset += maxBlockSize)
    ProcessSlice(inputs, nInputs, outputs, nOutputs, offset, std::min(maxBlockSize, nFrames - offset));
}

template <class S>
void HostInterface::PassThrough(const S* const* inputs, int nInputs, S* const* outputs, int nOutputs, int offset,
                                int nFrames)
{
  const auto n = static_cast<std::size_t>(nFrames);
  for (int c = 0; c < nOutputs; ++c)
  {
    S* out = outputs[c];
    if (!out)
      continue;
    const S* in = c < nInputs ? inputs[c] : nullptr;
    // An output that is the same pointer as its input already holds the input. An output with no
    // input is zeroed.
    if (in == out)
      continue;  // the host processes in place
    if (in)
      std::copy_n(in + offset, n, out + offset);
    else
      std::fill_n(out + offset, n, S(0));
  }
}

template <class S>
void HostInterface::ProcessSlice(const S* const* inputs, int nInputs, S* const* outputs, int nOutputs, int offset,
                                 int nFrames)
{
  const auto n = static_cast<std::size_t>(nFrames);
  const int maxIn = mPlug->MaxNChannels(kInput);
  const int maxOut = mPlug->MaxNChannels(kOutput);
  // Every plug-in input gets data: host channels are converted to double, and missing or null ones
  // are zeroed. Host channels beyond the plug-in's maximum are ignored.
  for (int c = 0; c < maxIn; ++c)
  {
    double* buffer = mBuffers.inputPtrs[static_cast<std::size_t>(c)];
    const S* in = c < nInputs ? inputs[c] : nullptr;
    if (in)
      std::transform(in + offset, in + offset + nFrames, buffer, [](S x) { return static_cast<double>(x); });
    else
      std::fill_n(buffer, n, 0.0);
  }
  // Outputs are cleared first, so a channel the plug-in leaves untouched comes out silent.
  for (int c = 0; c < maxOut; ++c)
    std::fill_n(mBuffers.outputPtrs[static_cast<std::size_t>(c)], n, 0.0);

  // These are the host's counts, which may differ from the plug-in's maximum.
  mPlug->SetChannelsConnected(kInput, nInputs);
  mPlug->SetChannelsConnected(kOutput, nOutputs);
  mPlug->ProcessBlock(mBuffers.inputPtrs.data(), mBuffers.outputPtrs.data(), nFrames);

  for (int c = 0; c < nOutputs; ++c)
  {
    S* out = outputs[c];
    if (!out)
      continue;
    // Host outputs beyond the plug-in's channels get silence.
    if (c < maxOut)
    {
      const double* buffer = mBuffers.outputPtrs[static_cast<std::size_t>(c)];
      std::transform(buffer, buffer + nFrames, out + offset, [](double x) { return static_cast<S>(x); });
    }
    else
    {
      std::fill_n(out + offset, n, S(0));
    }
  }
}

void HostInterface::OpenEditor(IWebView& webView)
{
  mPlug->AttachWebView(&webView);
  mPlug->OnWebViewReady();
}

void HostInterface::SetParameterNormalized(int paramIdx, double normalizedValue, int sampleOffset)
{
  mPlug->SetParameterValueFromHost(paramIdx, normalizedValue, sampleOffset);
}

void HostInterface::ShowParameterNormalized(int paramIdx, double normalizedValue)
{
  IParam* param = mPlug->GetParam(paramIdx);
  // An unknown index or a non-finite value is ignored. The value is stored and sent to the editor
  // without going through SetParameterValueFromHost.
  if (!param || !std::isfinite(normalizedValue))
    return;
  IPlugAPIBase::SetNormalizedFromHost(*param, normalizedValue);
  mPlug->SendParameterValueFromDelegate(paramIdx, normalizedValue, true);
}

double HostInterface::GetParameterValue(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
  // Unknown indexes give 0.0 here and an empty string in the text getters below.
  return param ? param->Value() : 0.0;
}

double HostInterface::GetParameterNormalized(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
  return param ? param->GetNormalized() : 0.0;
}

std::string HostInterface::GetParameterDisplayText(int paramIdx) const
{
  std::string text;
  if (const IParam* param = mPlug->GetParam(paramIdx))
    param->GetDisplayText(text);
  return text;
}

std::string HostInterface::GetParameterName(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
  return param ? param->GetName() : "";
}

std::string HostInterface::GetParameterLabel(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
  return param ? param->GetLabel() : "";
}

}  // namespace iplug
