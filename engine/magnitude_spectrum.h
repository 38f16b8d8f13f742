// Bin magnitudes of a spectrum as the detection uses them.
#pragma once

#include <complex>

namespace tl {

// out[k] = (float)((double)sqrtf(re * re + im * im) * scale) for k < count:
// the sum of squares and the root in single precision, the scaling in double.
void MagnitudeSpectrum(const std::complex<float>* bins, int count, double scale, float* out);

}  // namespace tl
