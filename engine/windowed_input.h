// The analysis input: FIFO samples times the window, in single precision.
#pragma once

#include <cstddef>

namespace tl {

// out[i] = (float)(samples[i] * window[i]) for i < n: the product in double,
// rounded once to single. Four products at a time with AVX2 where the
// processor has it (the default), two otherwise; the same bits either way.
void WindowToSingle(const double* samples, const double* window, std::size_t n, float* out);
void WindowToSingle(const double* samples, const double* window, std::size_t n, float* out, bool wideLanes);

}  // namespace tl
