// Small pure steps of the analysis and band assignment, kept apart so that
// their arithmetic can be checked on its own.
#pragma once

#include <cstddef>
#include <vector>

namespace tl {

// Double to int, truncated toward zero; values beyond int's range (and NaN)
// saturate instead of being undefined.
int TruncateToInt(double v);

// Bins kLow <= k < kHigh of an N-point spectrum that lie between the limits:
// limit x N / fs truncated, kHigh never beyond N / 2.
struct DetectionRange {
  int kLow = 0;
  int kHigh = 0;
};
DetectionRange MakeDetectionRange(int lowerLimitHz, int upperLimitHz, int fftSize, int sampleRate);

// Whole-hertz span claimed by a visited peak: f -+ f / (2 q), truncated, both
// ends inclusive.
struct ClaimedRange {
  int lowHz = 0;
  int highHz = 0;
  bool Contains(int hz) const { return lowHz <= hz && hz <= highHz; }
};
ClaimedRange MakeClaimedRange(int hz, double filtersQ);

// How far a bin's magnitude stands above its smoothed value, or 0 below the
// threshold of 0.01. The difference is taken in single precision and compared
// in double, so a single-precision 0.01 (0.0099999998) is below it.
inline double PeakExcess(float magnitude, float smoothed) {
  const double d = static_cast<double>(magnitude - smoothed);
  return d < 0.01 ? 0.0 : d;
}

// Target cut depth in dB (0 to 18) for a smoothed / magnitude ratio; a missing
// ratio (0) gives the full 18 dB.
double CutTarget(double cutRatio);

struct PeakCandidate {
  double freqHz;
  double excess;
};
// Largest excess first; unstable, no tie-break.
void SortPeaks(PeakCandidate* first, PeakCandidate* last);

// The peaks of one analysis keyed by whole hertz, in ascending order. Keys
// arrive non-decreasing (bins ascend); a later bin with the same key replaces
// the excess, and its ratio when it has one. Storage is reserved once, so
// filling it never allocates.
class PeakTable {
 public:
  struct Entry {
    int hz;
    double excess;
    double cutRatio;
    bool hasCutRatio;
  };

  void Reserve(std::size_t capacity) { entries_.reserve(capacity); }
  void Clear() { entries_.clear(); }
  void SetExcess(int hz, double excess);
  // For the key set last by SetExcess.
  void SetCutRatio(int hz, double ratio);
  // 0.0 when there is no ratio for hz.
  double CutRatio(int hz) const;

  std::size_t Size() const { return entries_.size(); }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace tl
