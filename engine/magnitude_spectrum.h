// Bin magnitudes of a spectrum as the detection uses them.
#pragma once

#include <complex>

namespace tl {

// out[k] = (float)((double)sqrtf(re * re + im * im) * scale) for k < count:
// the sum of squares and the root in single precision, the scaling in double.
// Eight bins at a time with AVX2 where the processor has it (the default), four
// with SSE2 otherwise; the same bits either way.
void MagnitudeSpectrum(const std::complex<float>* bins, int count, double scale, float* out);
void MagnitudeSpectrum(const std::complex<float>* bins, int count, double scale, float* out, bool eightLanes);

}  // namespace tl
