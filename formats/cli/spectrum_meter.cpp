/*
 * Measures band levels of rendered audio. The constructor averages Hann-windowed, half-overlapped
 * real FFT frames of every channel, after a skipped lead-in, into one power per bin. The level
 * queries sum those bins over a frequency range and give the sum in dB relative to a full-scale
 * sine.
 */
#include "formats/cli/spectrum_meter.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace tlcli {

namespace {

struct FftrDeleter
{
  void operator()(kiss_fftr_state* state) const { kiss_fftr_free(state); }
};

double ToDb(double meanSquare)
{
  // A full-scale sine has a mean square of 0.5.
  return 10.0 * std::log10(std::max(meanSquare, 1e-30) / 0.5);
}

}  // namespace

PowerSpectrum::PowerSpectrum(const AudioData& audio, double skipSeconds, int fftSize)
{
  const auto n = static_cast<std::size_t>(fftSize);
  std::unique_ptr<kiss_fftr_state, FftrDeleter> plan(kiss_fftr_alloc(fftSize, 0, nullptr, nullptr));
  if (!plan)
    throw std::runtime_error("cannot prepare an FFT of " + std::to_string(fftSize) + " points");

  std::vector<double> window(n);
  double windowPower = 0.0;
  for (std::size_t i = 0; i < n; ++i)
  {
    // A periodic Hann window; windowPower, the sum of its squares, is used in the final scale to
    // undo the window's loss of power.
    window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    windowPower += window[i] * window[i];
  }

  // e.g. 48000 Hz with 16384 points gives bins about 2.93 Hz apart, and the n/2+1 bins run from 0
  // Hz to half the rate.
  mBinHz = static_cast<double>(audio.sampleRate) / fftSize;
  mPower.assign(n / 2 + 1, 0.0);
  std::vector<kiss_fft_scalar> frame(n);
  std::vector<kiss_fft_cpx> bins(n / 2 + 1);
  const auto first = static_cast<std::size_t>(skipSeconds * audio.sampleRate);
  int frames = 0;
  // Frames step by half their length and must fit whole, so a channel no longer than the skip plus
  // one frame contributes nothing.
  for (const auto& channel : audio.channels)
    for (std::size_t start = first; start + n <= channel.size(); start += n / 2)
    {
      for (std::size_t i = 0; i < n; ++i)
        frame[i] = static_cast<kiss_fft_scalar>(channel[start + i] * window[i]);
      kiss_fftr(plan.get(), frame.data(), bins.data());
      for (std::size_t k = 0; k < bins.size(); ++k)
        mPower[k] += static_cast<double>(bins[k].r) * bins[k].r + static_cast<double>(bins[k].i) * bins[k].i;
      ++frames;
    }
  // One-sided: each positive bin carries its negative twin.
  const double scale = frames ? 2.0 / (static_cast<double>(n) * windowPower * frames) : 0.0;
  for (double& p : mPower)
    p *= scale;
}

double PowerSpectrum::LevelDb(double lowHz, double highHz) const { return LevelDbExcluding(lowHz, highHz, {}); }

double PowerSpectrum::LevelDbExcluding(double lowHz, double highHz,
                                       const std::vector<std::pair<double, double>>& gaps) const
{
  double sum = 0.0;
  // Bin 0, the DC term, is never counted; bins on a range or gap edge count as inside, and a gap
  // overrides the range.
  for (std::size_t k = 1; k < mPower.size(); ++k)
  {
    const double f = static_cast<double>(k) * mBinHz;
    if (f < lowHz || f > highHz)
      continue;
    if (std::any_of(gaps.begin(), gaps.end(), [f](const auto& gap) { return f >= gap.first && f <= gap.second; }))
      continue;
    sum += mPower[k];
  }
  return ToDb(sum);
}

}  // namespace tlcli
