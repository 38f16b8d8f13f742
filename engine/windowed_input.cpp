/*
 * Computes windowed samples as floats with one loop body compiled twice: once plain, and once for
 * AVX2 on x86 with GCC-style compilers. The AVX2 build is picked at run time only when
 * Dsp::hasAvx2() reports it.
 */
#include "engine/windowed_input.h"

#include "engine/dsp/cpu_features.h"

namespace tl {

namespace {

// The formula sample by sample; the compiler widens it to the lanes of the
// caller's instruction set.
[[gnu::always_inline]] inline void Products(const double* __restrict samples, const double* __restrict window,
                                            std::size_t n, float* __restrict out) {
  // __restrict promises the compiler that out overlaps neither input, so callers must not pass
  // overlapping buffers.
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(samples[i] * window[i]);
}

void ProductsBaseline(const double* samples, const double* window, std::size_t n, float* out) {
  Products(samples, window, n, out);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) void ProductsWide(const double* samples, const double* window, std::size_t n,
                                                  float* out) {
  Products(samples, window, n, out);
}
#else
void ProductsWide(const double* samples, const double* window, std::size_t n, float* out) {
  Products(samples, window, n, out);
}
#endif

}  // namespace

void WindowToSingle(const double* samples, const double* window, std::size_t n, float* out) {
  WindowToSingle(samples, window, n, out, Dsp::hasAvx2());
}

void WindowToSingle(const double* samples, const double* window, std::size_t n, float* out, bool wideLanes) {
  // Passing wideLanes = false forces the baseline loop; true still defers to the processor check,
  // so AVX2 code never runs where it is absent.
  if (wideLanes && Dsp::hasAvx2())
    ProductsWide(samples, window, n, out);
  else
    ProductsBaseline(samples, window, n, out);
}

}  // namespace tl
