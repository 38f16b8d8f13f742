#include "framework/host_interface.h"

#include <algorithm>
#include <cmath>

namespace iplug {

HostInterface::HostInterface(std::unique_ptr<IPlug> plug) : mPlug(std::move(plug))
{
  AllocateBuffers(mPlug->GetBlockSize());
}

HostInterface::~HostInterface() = default;

void HostInterface::Open()
{
  mPlug->OnParamReset(kReset);
}

void HostInterface::Destroy()
{
  mPlug.reset();
}

bool HostInterface::SetupProcessing(double sampleRate, int maxBlockSize)
{
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate) || maxBlockSize < 1)
    return false;
  mPlug->SetSampleRate(sampleRate);
  mPlug->SetBlockSize(maxBlockSize);
  AllocateBuffers(maxBlockSize);
  mPlug->OnReset();
  return true;
}

void HostInterface::SetProcessing(bool on)
{
  if (!on)
    mPlug->OnReset();
}

void HostInterface::AllocateBuffers(int maxBlockSize)
{
  mMaxBlockSize = std::max(maxBlockSize, 1);
  const auto frames = static_cast<std::size_t>(mMaxBlockSize);
  const auto nIn = static_cast<std::size_t>(mPlug->MaxNChannels(kInput));
  const auto nOut = static_cast<std::size_t>(mPlug->MaxNChannels(kOutput));
  mInputStorage.assign(nIn * frames, 0.0);
  mOutputStorage.assign(nOut * frames, 0.0);
  mInputPtrs.resize(nIn);
  mOutputPtrs.resize(nOut);
  for (std::size_t c = 0; c < nIn; ++c)
    mInputPtrs[c] = mInputStorage.data() + c * frames;
  for (std::size_t c = 0; c < nOut; ++c)
    mOutputPtrs[c] = mOutputStorage.data() + c * frames;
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
  if (!inputs)
    nInputs = 0;
  if (!outputs)
    nOutputs = 0;
  nInputs = std::max(nInputs, 0);
  nOutputs = std::max(nOutputs, 0);
  for (int offset = 0; offset < nFrames; offset += mMaxBlockSize)
    ProcessSlice(inputs, nInputs, outputs, nOutputs, offset, std::min(mMaxBlockSize, nFrames - offset));
}

template <class S>
void HostInterface::ProcessSlice(const S* const* inputs, int nInputs, S* const* outputs, int nOutputs, int offset,
                                 int nFrames)
{
  const auto n = static_cast<std::size_t>(nFrames);

  if (GetHostBypass())
  {
    for (int c = 0; c < nOutputs; ++c)
    {
      S* out = outputs[c];
      if (!out)
        continue;
      const S* in = c < nInputs ? inputs[c] : nullptr;
      if (in == out)
        continue;  // the host processes in place
      if (in)
        std::copy_n(in + offset, n, out + offset);
      else
        std::fill_n(out + offset, n, S(0));
    }
    return;
  }

  const int maxIn = mPlug->MaxNChannels(kInput);
  const int maxOut = mPlug->MaxNChannels(kOutput);
  for (int c = 0; c < maxIn; ++c)
  {
    double* buffer = mInputPtrs[static_cast<std::size_t>(c)];
    const S* in = c < nInputs ? inputs[c] : nullptr;
    if (in)
      std::transform(in + offset, in + offset + nFrames, buffer, [](S x) { return static_cast<double>(x); });
    else
      std::fill_n(buffer, n, 0.0);
  }
  for (int c = 0; c < maxOut; ++c)
    std::fill_n(mOutputPtrs[static_cast<std::size_t>(c)], n, 0.0);

  mPlug->SetChannelsConnected(kInput, nInputs);
  mPlug->SetChannelsConnected(kOutput, nOutputs);
  mPlug->ProcessBlock(mInputPtrs.data(), mOutputPtrs.data(), nFrames);

  for (int c = 0; c < nOutputs; ++c)
  {
    S* out = outputs[c];
    if (!out)
      continue;
    if (c < maxOut)
    {
      const double* buffer = mOutputPtrs[static_cast<std::size_t>(c)];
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
  if (!param || !std::isfinite(normalizedValue))
    return;
  param->SetNormalized(normalizedValue);
  mPlug->SendParameterValueFromDelegate(paramIdx, normalizedValue, true);
}

double HostInterface::GetParameterValue(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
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
