/*
 * Holds the audio side's channel limits and connection counts, and by default passes audio
 * straight through. The constructor takes the largest input and output counts over the parsed I/O
 * configurations, SetChannelsConnected keeps the connected counts within those limits, and
 * ProcessBlock copies each connected input to its output and silences the rest.
 */
#include "framework/plug_processor.h"

#include <algorithm>
#include <cstring>

namespace iplug {

IPlugProcessor::IPlugProcessor(const Config& config)
  : mIOConfigs(ParseChannelIO(config.channelIOStr))
  , mLatency(config.latency)
{
  for (const IOConfig& io : mIOConfigs)
  {
    mMaxInputs = std::max(mMaxInputs, io.nInputs);
    mMaxOutputs = std::max(mMaxOutputs, io.nOutputs);
  }
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  const int nIn = NChannelsConnected(kInput);
  const int nOut = NChannelsConnected(kOutput);
  for (int c = 0; c < nOut; ++c)
  {
    if (c < nIn)
      std::memmove(outputs[c], inputs[c], sizeof(double) * static_cast<std::size_t>(nFrames));
    else
      std::fill(outputs[c], outputs[c] + nFrames, 0.0);
  }
}

int IPlugProcessor::NChannelsConnected(ERoute direction) const
{
  return (direction == kInput ? mInputsConnected : mOutputsConnected).load(std::memory_order_relaxed);
}

int IPlugProcessor::MaxNChannels(ERoute direction) const
{
  return direction == kInput ? mMaxInputs : mMaxOutputs;
}

void IPlugProcessor::SetChannelsConnected(ERoute direction, int count)
{
  // With a maximum of 2, a count of 5 stores 2 and a negative count stores 0.
  count = std::clamp(count, 0, MaxNChannels(direction));
  (direction == kInput ? mInputsConnected : mOutputsConnected).store(count, std::memory_order_relaxed);
}

}  // namespace iplug
