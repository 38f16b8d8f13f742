// The audio path: channel and reset bookkeeping, Bypass, the dry copy for
// Delta and the engine. Nothing here allocates except OnReset.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/resonance_suppressor.h"
#include "plugin/tavrik_lumeq.h"

namespace {

void CopyChannel(const double* from, double* to, int nFrames)
{
  if (from && to && from != to)
    std::memmove(to, from, sizeof(double) * static_cast<std::size_t>(nFrames));
}

// Whole hertz, kept where an int and the engine can hold it.
int32_t WholeHertz(double sampleRate)
{
  if (!(sampleRate >= 1.0))
    return 1;
  if (sampleRate >= static_cast<double>(INT32_MAX))
    return INT32_MAX;
  return static_cast<int32_t>(sampleRate);
}

}  // namespace

void TavrikLumeq::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  const int count = NChannelsConnected(iplug::kInput);
  if (count == 0)
  {
    // No input is silence in: the connected outputs get silence, not stale audio.
    const int nOutputs = NChannelsConnected(iplug::kOutput);
    for (int c = 0; outputs && nFrames > 0 && c < nOutputs; ++c)
      if (outputs[c])
        std::fill_n(outputs[c], nFrames, 0.0);
    return;
  }

  if (count != mLastChannels)
  {
    mLastChannels = count;
    mEngine->SetChannels(count);
  }

  if (mResetPending)
  {
    OnReset();
    mResetPending = false;
  }

  // An empty block has nothing to process and must not become the stored length.
  if (nFrames <= 0)
    return;

  if (nFrames != mLastBlockSize)
  {
    mLastBlockSize = nFrames;
    mOverSampler.Reset(nFrames);
  }

  if (GetParam(kBypass)->Value() >= 0.5)
  {
    for (int c = 0; c < mLastChannels; ++c)
      CopyChannel(inputs[c], outputs[c], nFrames);
    return;
  }

  // Captures only the object, so it stays within std::function's own storage.
  const iplug::OverSampler<double>::BlockProcessFunc process = [this](double** in, double** out, int n) {
    ProcessOversampled(in, out, n);
  };
  mOverSampler.ProcessBlock(inputs, inputs, nFrames, mLastChannels, mLastChannels, process);

  for (int c = 0; c < count; ++c)
    CopyChannel(inputs[c], outputs[c], nFrames);
}

void TavrikLumeq::ProcessOversampled(double** inputs, double** outputs, int nFrames)
{
  const int channels = std::min(mLastChannels, static_cast<int32_t>(mDryBuffers.size()));
  // A block longer than the dry buffers (longer than the maximum the last
  // reset was told) runs in pieces that fit them, the engine once per piece.
  const int pieceLength = std::max(static_cast<int>(mDryBuffers[0].size()), 1);
  const bool delta = mDelta.load(std::memory_order_relaxed);
  for (int offset = 0; offset < nFrames; offset += pieceLength)
  {
    double* piece[2] = {nullptr, nullptr};
    for (int c = 0; c < channels; ++c)
      piece[c] = inputs[c] + offset;
    ProcessPiece(piece, std::min(pieceLength, nFrames - offset), delta);
  }

  for (int c = 0; c < channels; ++c)
    CopyChannel(inputs[c], outputs[c], nFrames);
}

void TavrikLumeq::ProcessPiece(double** channels, int nFrames, bool delta)
{
  const int nChannels = std::min(mLastChannels, static_cast<int32_t>(mDryBuffers.size()));
  const auto n = static_cast<std::size_t>(nFrames);
  for (int c = 0; c < nChannels; ++c)
    std::copy_n(channels[c], n, mDryBuffers[static_cast<std::size_t>(c)].data());

  mEngine->Process(channels, nFrames);

  if (delta)
  {
    for (int c = 0; c < nChannels; ++c)
    {
      const double* dry = mDryBuffers[static_cast<std::size_t>(c)].data();
      double* wet = channels[c];
      for (std::size_t i = 0; i < n; ++i)
        wet[i] -= dry[i];
    }
  }
}

void TavrikLumeq::OnReset()
{
  const double sampleRate = GetSampleRate();
  const int blockSize = GetBlockSize();
  if (sampleRate == static_cast<double>(mLastSampleRate) && blockSize == mLastBlockSize && !mResetPending)
    return;

  mLastSampleRate = WholeHertz(sampleRate);
  mEngine->SetSampleRate(mLastSampleRate);
  mLastBlockSize = blockSize;

  mOverSampler.SetOverSampling(iplug::kNone);
  mOversampleRate = 1;
  mOverSampler.Reset(mLastBlockSize);

  const auto dryLength = static_cast<std::size_t>(std::max(mLastBlockSize, 1)) *
                         static_cast<std::size_t>(mOversampleRate);
  for (auto& dry : mDryBuffers)
    dry.assign(dryLength, 0.0);

  if (GetHost() == iplug::kHostLogic)
    SetTailSize(kLogicTailSize);
}
