// Four-term Blackman-Harris analysis window, symmetric form (divisor n - 1).
#pragma once

#include <vector>

namespace tl {

// The first three terms are formed in single precision and the last in double,
// so the values are reproducible to the bit: window[0] = 5.9969e-05 and
// window[4095] = 0.99999987 for n = 8192. n must be at least 2.
std::vector<double> MakeAnalysisWindow(int n);

}  // namespace tl
