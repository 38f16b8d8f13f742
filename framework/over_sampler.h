#pragma once

#include <functional>

namespace iplug {

// Oversampling factors. Only the plain rate is built; it is all this system uses.
enum EFactor
{
  kNone = 0,  // 1x
};

// Runs a block callback at the oversampled rate. At factor none it calls the
// callback exactly once with the caller's own buffers; it never allocates.
template <typename T = double>
class OverSampler
{
public:
  using BlockProcessFunc = std::function<void(T**, T**, int)>;

  static constexpr int kDefaultBlockSize = 512;

  explicit OverSampler(EFactor factor = kNone, bool blockProcessing = true, int nInChannels = 1,
                       int nOutChannels = 1)
    : mFactor(factor)
    , mBlockProcessing(blockProcessing)
    , mNInChannels(nInChannels)
    , mNOutChannels(nOutChannels)
  {
    Reset(kDefaultBlockSize);
  }

  // Prepares for blocks of up to blockSize frames.
  void Reset(int blockSize = kDefaultBlockSize) { mBlockSize = blockSize; }

  // Resets at the default block size when the factor changes.
  void SetOverSampling(EFactor factor)
  {
    if (factor != mFactor)
    {
      mFactor = factor;
      Reset(kDefaultBlockSize);
    }
  }

  void ProcessBlock(T** inputs, T** outputs, int nFrames, int /*nInChans*/, int /*nOutChans*/,
                    const BlockProcessFunc& func)
  {
    func(inputs, outputs, nFrames);
  }

  EFactor GetFactor() const { return mFactor; }
  int GetRate() const { return 1 << static_cast<int>(mFactor); }
  int GetBlockSize() const { return mBlockSize; }
  bool GetBlockProcessing() const { return mBlockProcessing; }
  int NInChannels() const { return mNInChannels; }
  int NOutChannels() const { return mNOutChannels; }

private:
  EFactor mFactor;
  bool mBlockProcessing;
  int mNInChannels;
  int mNOutChannels;
  int mBlockSize = kDefaultBlockSize;
};

}  // namespace iplug
