#include "engine/moving_average.h"

#include <algorithm>
#include <cstring>

#include "engine/dsp/cpu_features.h"

namespace tl {

namespace {

// The lanes each sum their own bin in the same order as the scalar loop: the
// same values, a register of bins at a time.
template <class Lanes>
[[gnu::always_inline]] inline void AddFrom(Lanes& sum, const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  sum += v;
}

// Bins [j, last] whose whole window lies inside the spectrum, four registers
// at a time; returns the first bin left over.
template <class Lanes>
[[gnu::always_inline]] inline int MiddleBins(const float* in, int j, int last, int h, float divisor, float* out) {
  constexpr int kWidth = static_cast<int>(sizeof(Lanes) / sizeof(float));
  Lanes div;
  for (int l = 0; l < kWidth; ++l) div[l] = divisor;
  for (; j + 4 * kWidth <= last + 1; j += 4 * kWidth) {
    Lanes a = {}, b = {}, c = {}, d = {};
    const float* p = in + j - h;
    for (int k = 0; k < 2 * h; ++k) {
      AddFrom(a, p + k);
      AddFrom(b, p + k + kWidth);
      AddFrom(c, p + k + 2 * kWidth);
      AddFrom(d, p + k + 3 * kWidth);
    }
    const Lanes sums[4] = {a / div, b / div, c / div, d / div};
    std::memcpy(out + j, sums, sizeof sums);
  }
  return j;
}

typedef float FourLanes __attribute__((vector_size(16)));
typedef float EightLanes __attribute__((vector_size(32)));

int MiddleBinsFourLanes(const float* in, int j, int last, int h, float divisor, float* out) {
  return MiddleBins<FourLanes>(in, j, last, h, divisor, out);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) int MiddleBinsEightLanes(const float* in, int j, int last, int h, float divisor,
                                                         float* out) {
  return MiddleBins<EightLanes>(in, j, last, h, divisor, out);
}
#else
int MiddleBinsEightLanes(const float* in, int j, int last, int h, float divisor, float* out) {
  return MiddleBins<FourLanes>(in, j, last, h, divisor, out);
}
#endif

}  // namespace

void MovingAverage(const float* in, int bins, int averagingBins, float* out) {
  MovingAverage(in, bins, averagingBins, out, Dsp::hasAvx2());
}

void MovingAverage(const float* in, int bins, int averagingBins, float* out, bool eightLanes) {
  const int h = std::max(averagingBins / 2, 0);
  // averagingBins + 1 taken in a wider type: it must not overflow.
  const float divisor = static_cast<float>(static_cast<long long>(averagingBins) + 1);
  auto scalar = [&](int j) {
    const int lo = std::max(j - h, 0);
    const int hi = std::min(j + h, bins);
    float sum = 0.0f;
    for (int k = lo; k < hi; ++k) sum += in[k];
    out[j] = sum / divisor;
  };

  // Bins whose whole window lies inside the spectrum: h <= j <= bins - h.
  const int first = std::min(h, bins);
  const int last = std::min(bins - h, bins - 1);
  int j = 0;
  for (; j < first; ++j) scalar(j);
  j = eightLanes && Dsp::hasAvx2() ? MiddleBinsEightLanes(in, j, last, h, divisor, out)
                                   : MiddleBinsFourLanes(in, j, last, h, divisor, out);
  for (; j < bins; ++j) scalar(j);
}

}  // namespace tl
