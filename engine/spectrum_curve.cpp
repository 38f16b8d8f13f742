/*
 * Turns a spectrum into one dB value per requested frequency. Each frequency is mapped to a bin,
 * and the largest value from the previous point's bin through this one is taken. One
 * RunStraightener, shared across the loop, turns flat runs into ramps.
 */
#include "engine/spectrum_curve.h"

#include <algorithm>

#include "engine/analysis_steps.h"

namespace tl {

int SpectrumBinFor(double hz, int fftSize, int sampleRate) {
  // For example, 1000 Hz with 4096 points at 44100 Hz gives 92.88, which rounds to bin 93.
  const double bin = std::round(static_cast<double>(fftSize) * hz / static_cast<double>(sampleRate));
  // Clamping to -1 .. fftSize keeps every comparison between neighbouring
  // points and leaves only bins that count as 0 outside the spectrum.
  if (!(bin >= -1.0)) return -1;
  if (bin > static_cast<double>(fftSize)) return fftSize;
  return TruncateToInt(bin);
}

void RunStraightener::Append(std::vector<double>& out, double v) {
  const int i = static_cast<int>(out.size());
  out.push_back(v);
  if (v == prev_) {
    ++run_;
  } else {
    if (run_ >= 2) {
      const int s = i - run_;
      // m is the step per point: the run 5,5,5,5 ended by 9 gives s = 1 and m = (9 - 5) / 4 = 1,
      // so out becomes 5,6,7,8,9.
      const double m = (v - out[static_cast<std::size_t>(s)]) / (run_ + 1);
      for (int k = s; k < i; ++k) out[static_cast<std::size_t>(k)] += (k - s + 1) * m;
    }
    run_ = 0;
  }
  prev_ = v;
}

std::vector<double> SpectrumCurve(const float* spectrum, int bins, int fftSize, int sampleRate,
                                  const std::vector<double>& freqs) {
  std::vector<double> out;
  out.reserve(freqs.size());
  RunStraightener straightener;
  int prevEnd = 0;
  for (const double f : freqs) {
    const int end = SpectrumBinFor(f, fftSize, sampleRate);
    double peak = 0.0;
    // When the bin falls (prevEnd > end) or lies past the spectrum, peak stays 0, the log gives
    // -inf, and the clamp below makes it -120 dB.
    if (prevEnd <= end) {
      const int lo = std::max(prevEnd, 0);
      const int hi = std::min(end, bins - 1);
      for (int k = lo; k <= hi; ++k) peak = std::max(peak, static_cast<double>(spectrum[k]));
    }
    straightener.Append(out, std::max(ToDecibels(peak), -120.0));
    prevEnd = end;
  }
  return out;
}

}  // namespace tl
