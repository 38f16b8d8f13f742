#include "engine/magnitude_spectrum.h"

#include <cmath>

#include "engine/dsp/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tl {

namespace {

// The formula bin by bin; where the build allows, the compiler widens it to
// the lanes of the caller's instruction set.
[[gnu::always_inline]] inline void Magnitudes(const float* __restrict in, int count, double scale,
                                              float* __restrict o) {
  for (int k = 0; k < count; ++k) {
    const float re = in[2 * k];
    const float im = in[2 * k + 1];
    o[k] = static_cast<float>(static_cast<double>(std::sqrt(re * re + im * im)) * scale);
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) void MagnitudesEightLanes(const float* in, int count, double scale, float* o) {
  Magnitudes(in, count, scale, o);
}
#else
void MagnitudesEightLanes(const float* in, int count, double scale, float* o) { Magnitudes(in, count, scale, o); }
#endif

}  // namespace

void MagnitudeSpectrum(const std::complex<float>* bins, int count, double scale, float* out) {
  MagnitudeSpectrum(bins, count, scale, out, Dsp::hasAvx2());
}

void MagnitudeSpectrum(const std::complex<float>* bins, int count, double scale, float* out, bool eightLanes) {
  const float* __restrict in = reinterpret_cast<const float*>(bins);
  float* __restrict o = out;
  if (eightLanes && Dsp::hasAvx2()) {
    MagnitudesEightLanes(in, count, scale, o);
    return;
  }
  int k = 0;
#if defined(__SSE2__)
  // Four bins at a time with the same operations: IEEE square roots, the
  // products widened to double two at a time.
  const __m128d s = _mm_set1_pd(scale);
  for (; k + 4 <= count; k += 4) {
    const __m128 a = _mm_loadu_ps(in + 2 * k), b = _mm_loadu_ps(in + 2 * k + 4);
    const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 m = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im)));
    const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(m), s));
    const __m128 hi = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(m, m)), s));
    _mm_storeu_ps(o + k, _mm_movelh_ps(lo, hi));
  }
#endif
  Magnitudes(in + 2 * k, count - k, scale, o + k);
}

}  // namespace tl
