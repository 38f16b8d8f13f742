#pragma once

#include <vector>

#include "formats/cli/audio_file.h"

namespace tlcli {

// Averaged power spectrum (Welch: Hann windows, half overlap, all channels),
// scaled so that the bins of a component add up to its mean square.
class PowerSpectrum
{
public:
  // Skips the first skipSeconds, where the plug-in's detection is still settling.
  PowerSpectrum(const AudioData& audio, double skipSeconds, int fftSize = 16384);

  double BinHz() const { return mBinHz; }
  // Level of everything between the two frequencies, in dB relative to a full-scale sine.
  double LevelDb(double lowHz, double highHz) const;
  // The same, leaving out the bands given as (low, high) pairs.
  double LevelDbExcluding(double lowHz, double highHz, const std::vector<std::pair<double, double>>& gaps) const;

private:
  std::vector<double> mPower;
  double mBinHz = 0.0;
};

}  // namespace tlcli
