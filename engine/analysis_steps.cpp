/*
 * Holds the analysis arithmetic. It turns limits into FFT bins, peaks into claimed hertz spans and
 * cut ratios into dB, and keeps a table of peaks filled bin by bin.
 */
#include "engine/analysis_steps.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tl {

int TruncateToInt(double v) {
  // The bounds are int's range widened by one, so any value that truncates into range passes; NaN
  // fails every comparison.
  if (!(v > static_cast<double>(INT_MIN) - 1.0)) return INT_MIN;  // NaN too
  if (!(v < static_cast<double>(INT_MAX) + 1.0)) return INT_MAX;
  return static_cast<int>(v);
}

DetectionRange MakeDetectionRange(int lowerLimitHz, int upperLimitHz, int fftSize, int sampleRate) {
  const double n = fftSize;
  const double fs = sampleRate;
  const int half = fftSize / 2;
  DetectionRange r;
  // The product is formed in double, so it cannot overflow int: 1000 Hz at N 8192 and fs 48000
  // gives 170.
  r.kLow = std::clamp(TruncateToInt(lowerLimitHz * n / fs), 0, half);
  r.kHigh = std::clamp(TruncateToInt(upperLimitHz * n / fs), 0, half);
  return r;
}

ClaimedRange MakeClaimedRange(int hz, double filtersQ) {
  const double f = hz;
  const double half = f / filtersQ * 0.5;
  // For example, 1000 Hz at q 4 gives a half-width of 125 and a span of 875 to 1125.
  return {TruncateToInt(f - half), TruncateToInt(f + half)};
}

double CutTarget(double cutRatio) {
  // A ratio of 0 gives log -inf, held at -18, so 18 dB; a ratio of 1 gives 0.
  const double t = std::max(std::log(std::fabs(cutRatio)) * 8.685889638065037, -18.0);
  return std::fabs(t);
}

void SortPeaks(PeakCandidate* first, PeakCandidate* last) {
  std::sort(first, last, [](const PeakCandidate& a, const PeakCandidate& b) { return a.excess > b.excess; });
}

void PeakTable::SetExcess(int hz, double excess) {
  // Only the last entry is compared, so ascending keys stay unique.
  if (!entries_.empty() && entries_.back().hz == hz) {
    entries_.back().excess = excess;
    return;
  }
  entries_.push_back({hz, excess, 0.0, false});
}

void PeakTable::SetCutRatio(int hz, double ratio) {
  if (entries_.empty() || entries_.back().hz != hz) return;
  entries_.back().cutRatio = ratio;
  entries_.back().hasCutRatio = true;
}

double PeakTable::CutRatio(int hz) const {
  // Binary search is valid only because entries stay ascending.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), hz,
                                   [](const Entry& e, int key) { return e.hz < key; });
  if (it == entries_.end() || it->hz != hz || !it->hasCutRatio) return 0.0;
  return it->cutRatio;
}

}  // namespace tl

