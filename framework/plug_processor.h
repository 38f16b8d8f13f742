#pragma once

#include <atomic>
#include <vector>

#include "framework/channel_io.h"
#include "framework/config.h"

namespace iplug {

enum ERoute
{
  kInput = 0,
  kOutput = 1,
};

// The audio side of a plug-in. ProcessBlock runs on the audio thread; the
// setters the host side uses are for the host interface only.
class IPlugProcessor
{
public:
  static constexpr double kDefaultSampleRate = 44100.0;
  static constexpr int kDefaultBlockSize = 512;

  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // One pointer per channel in each array, always MaxNChannels of them; only
  // the first NChannelsConnected carry host audio. The default copies inputs
  // to outputs.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  // After the host has set up processing, and when it switches processing off.
  virtual void OnReset() {}

  int NChannelsConnected(ERoute direction) const;
  int MaxNChannels(ERoute direction) const;
  const std::vector<IOConfig>& GetIOConfigs() const { return mIOConfigs; }
  double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
  // The host's maximum block size.
  int GetBlockSize() const { return mBlockSize.load(std::memory_order_relaxed); }
  int GetLatency() const { return mLatency; }
  int GetTailSize() const { return mTailSize.load(std::memory_order_relaxed); }
  void SetTailSize(int tailSize) { mTailSize.store(tailSize, std::memory_order_relaxed); }

protected:
  friend class HostInterface;
  void SetSampleRate(double sampleRate) { mSampleRate.store(sampleRate, std::memory_order_relaxed); }
  void SetBlockSize(int blockSize) { mBlockSize.store(blockSize, std::memory_order_relaxed); }
  void SetChannelsConnected(ERoute direction, int count);

private:
  std::vector<IOConfig> mIOConfigs;
  int mMaxInputs = 0;
  int mMaxOutputs = 0;
  int mLatency = 0;
  std::atomic<double> mSampleRate{kDefaultSampleRate};
  std::atomic<int> mBlockSize{kDefaultBlockSize};
  std::atomic<int> mTailSize{0};
  std::atomic<int> mInputsConnected{0};
  std::atomic<int> mOutputsConnected{0};
};

}  // namespace iplug
