#include "engine/magnitude_spectrum.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tl {

void MagnitudeSpectrum(const std::complex<float>* bins, int count, double scale, float* out) {
  const float* __restrict in = reinterpret_cast<const float*>(bins);
  float* __restrict o = out;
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
  for (; k < count; ++k) {
    const float re = in[2 * k];
    const float im = in[2 * k + 1];
    o[k] = static_cast<float>(static_cast<double>(std::sqrt(re * re + im * im)) * scale);
  }
}

}  // namespace tl
