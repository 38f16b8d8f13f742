// Moving average of a magnitude spectrum as the detection uses it.
#pragma once

namespace tl {

// out[j] = (sum of in[k] for max(j - h, 0) <= k < min(j + h, bins)) / (averagingBins + 1)
// with h = averagingBins / 2: the sum covers 2h bins (fewer at the ends), is
// accumulated in single precision in ascending k, and the divisor does not
// depend on the count summed.
// Thirty-two bins at a time with AVX2 where the processor has it (the
// default), sixteen otherwise; the same bits either way.
void MovingAverage(const float* in, int bins, int averagingBins, float* out);
void MovingAverage(const float* in, int bins, int averagingBins, float* out, bool eightLanes);

}  // namespace tl
