#include "engine/moving_average.h"
#include "engine/float_lanes.h"

#include <algorithm>

namespace tl {

// Four lanes, each summing its own bin in the same order as the scalar loop:
// the same values, four bins at a time.
using Lanes = FloatLanes;

void MovingAverage(const float* in, int bins, int averagingBins, float* out) {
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
  const Lanes div = {divisor, divisor, divisor, divisor};
  for (; j + 16 <= last + 1; j += 16) {
    Lanes a = {}, b = {}, c = {}, d = {};
    const float* p = in + j - h;
    for (int k = 0; k < 2 * h; ++k) {
      a += LoadLanes(p + k);
      b += LoadLanes(p + k + 4);
      c += LoadLanes(p + k + 8);
      d += LoadLanes(p + k + 12);
    }
    StoreLanes(out + j, a / div);
    StoreLanes(out + j + 4, b / div);
    StoreLanes(out + j + 8, c / div);
    StoreLanes(out + j + 12, d / div);
  }
  for (; j < bins; ++j) scalar(j);
}

}  // namespace tl
