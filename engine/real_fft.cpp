/*
 * Computes RealFft's forward transform. Prepare builds the radix-4 pass list with its twiddle
 * rows, the separation tables and two pairs of split work buffers, and must run before Forward.
 * Forward splits the input into the first pair and lets RunPasses alternate between the pairs,
 * eight lanes wide or four as eightLanes_ says. Separate then turns the half-size complex spectrum
 * into bins 0..N/2.
 */
#include "engine/real_fft.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/dsp/cpu_features.h"
#include "engine/float_lanes.h"
#include "engine/real_fft_passes.h"

namespace tl {

namespace {

// Even samples to re, odd to im.
void Deinterleave(const float* __restrict in, std::size_t h, float* __restrict re, float* __restrict im) {
  std::size_t i = 0;
#if defined(__SSE__)
  // _MM_SHUFFLE(2, 0, 2, 0) takes lanes 0 and 2 of a and then of b, the four even samples, and (3,
  // 1, 3, 1) takes the odd ones; the scalar loop finishes what is left.
  for (; i + 4 <= h; i += 4) {
    const __m128 a = _mm_loadu_ps(in + 2 * i), b = _mm_loadu_ps(in + 2 * i + 4);
    _mm_storeu_ps(re + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(im + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
  }
#endif
  for (; i < h; ++i) {
    re[i] = in[2 * i];
    im[i] = in[2 * i + 1];
  }
}

// Z = FFT(even + i odd) of h points to bins 0..h of the 2h real points:
// X[k] = E[k] + W^k O[k] with E = (Z[k] + conj Z[h-k]) / 2,
// O = (Z[k] - conj Z[h-k]) / 2i and W^k = cos[k] - i sin[k].
// Writes interleaved re, im.
void Separate(const float* __restrict zr, const float* __restrict zi, const float* __restrict cs,
              const float* __restrict sn, std::size_t h, float* __restrict o) {
  // Z[0] pairs with itself, so E[0] = Re Z[0] and O[0] = Im Z[0]; W^0 = 1 and W^h = -1 then give
  // X[0] and X[h], both real.
  o[0] = zr[0] + zi[0];
  o[1] = 0.0f;
  o[2 * h] = zr[0] - zi[0];
  o[2 * h + 1] = 0.0f;
  auto scalar = [&](std::size_t k) {
    const float ar = zr[k], ai = zi[k];
    const float br = zr[h - k], bi = zi[h - k];
    const float er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
    // This is (Z[k] - conj Z[h-k]) / 2i multiplied out: dividing by i turns x + iy into y - ix.
    const float orr = 0.5f * (ai + bi), oi = 0.5f * (br - ar);
    o[2 * k] = er + cs[k] * orr + sn[k] * oi;
    o[2 * k + 1] = ei + cs[k] * oi - sn[k] * orr;
  };
  std::size_t k = 1;
#if defined(__SSE__)
  // The same arithmetic four bins at a time; the mirrored bins h-k-3..h-k are
  // loaded and reversed.
  for (; k < 4 && k < h; ++k) scalar(k);
  const __m128 half = _mm_set1_ps(0.5f);
  for (; k + 4 <= h; k += 4) {
    const __m128 ar = _mm_loadu_ps(zr + k), ai = _mm_loadu_ps(zi + k);
    // Lanes k..k+3 need the mirrored bins h-k..h-k-3, which sit at h-k-3..h-k in reverse order.
    const __m128 mr = _mm_loadu_ps(zr + h - k - 3), mi = _mm_loadu_ps(zi + h - k - 3);
    const __m128 br = _mm_shuffle_ps(mr, mr, _MM_SHUFFLE(0, 1, 2, 3));
    const __m128 bi = _mm_shuffle_ps(mi, mi, _MM_SHUFFLE(0, 1, 2, 3));
    const __m128 er = _mm_mul_ps(half, _mm_add_ps(ar, br)), ei = _mm_mul_ps(half, _mm_sub_ps(ai, bi));
    const __m128 orr = _mm_mul_ps(half, _mm_add_ps(ai, bi)), oi = _mm_mul_ps(half, _mm_sub_ps(br, ar));
    const __m128 c = _mm_loadu_ps(cs + k), s = _mm_loadu_ps(sn + k);
    const __m128 xr = _mm_add_ps(_mm_add_ps(er, _mm_mul_ps(c, orr)), _mm_mul_ps(s, oi));
    const __m128 xi = _mm_sub_ps(_mm_add_ps(ei, _mm_mul_ps(c, oi)), _mm_mul_ps(s, orr));
    _mm_storeu_ps(o + 2 * k, _mm_unpacklo_ps(xr, xi));
    _mm_storeu_ps(o + 2 * k + 4, _mm_unpackhi_ps(xr, xi));
  }
#endif
  for (; k < h; ++k) scalar(k);
}

}  // namespace

bool RealFft::Supports(int n) { return n >= kMinSize && n <= (1 << 30) && (n & (n - 1)) == 0; }

void RealFft::Prepare(int n) {
  if (!Supports(n)) throw std::invalid_argument("RealFft needs a power-of-two size of at least 64");
  const double twoPi = 6.283185307179586;
  size_ = n;
  half_ = n / 2;
  stages_.clear();
  twiddles_.clear();
  int len = half_;
  int stride = 1;
  // For n = 64 (half 32) the stages are (32, 1) and (8, 4), which leaves len 2 for a radix-2 pass;
  // for n = 128 (half 64) they are (64, 1), (16, 4) and (4, 16), which leaves 1.
  while (len >= 4) {
    stages_.push_back({len, stride, twiddles_.size()});
    const int m = len / 4;
    for (int k = 1; k <= 3; ++k) {
      const std::size_t start = twiddles_.size();
      // Each stage gets six rows of m floats, cos then sin for k = 1, 2, 3, the layout that
      // FirstPass and LaterPass read.
      twiddles_.resize(start + 2 * static_cast<std::size_t>(m));
      for (int p = 0; p < m; ++p) {
        // W_len^(k p)
        const double angle = -twoPi * static_cast<double>(k * p) / static_cast<double>(len);
        twiddles_[start + static_cast<std::size_t>(p)] = static_cast<float>(std::cos(angle));
        twiddles_[start + static_cast<std::size_t>(m + p)] = static_cast<float>(std::sin(angle));
      }
    }
    len /= 4;
    stride *= 4;
  }
  finalRadix2_ = len == 2;

  cos_.assign(static_cast<std::size_t>(half_), 0.0f);
  sin_.assign(static_cast<std::size_t>(half_), 0.0f);
  for (int k = 0; k < half_; ++k) {
    // The angle is stored positive, so Separate forms W^k as cos_[k] - i sin_[k].
    const double angle = twoPi * static_cast<double>(k) / static_cast<double>(n);
    cos_[static_cast<std::size_t>(k)] = static_cast<float>(std::cos(angle));
    sin_[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(angle));
  }
  // Two buffer pairs for the passes to alternate between, sized here so that Forward never
  // allocates.
  for (int b = 0; b < 2; ++b) {
    re_[b].assign(static_cast<std::size_t>(half_), 0.0f);
    im_[b].assign(static_cast<std::size_t>(half_), 0.0f);
  }
}

bool RealFft::SupportsEightLanes() { return Dsp::hasAvx2(); }

void RealFft::Forward(const float* in, std::complex<float>* out) {
  const std::size_t h = static_cast<std::size_t>(half_);
  float* const re[2] = {re_[0].data(), re_[1].data()};
  float* const im[2] = {im_[0].data(), im_[1].data()};
  Deinterleave(in, h, re[0], im[0]);
  const RealFftPlan plan{stages_.data(), static_cast<int>(stages_.size()), twiddles_.data(), half_, finalRadix2_};
  // cur names the pair that holds the half-size transform after the last pass.
  const int cur = eightLanes_ ? RunPassesEightLanes(plan, re, im) : RunPasses<FloatLanes, FloatLanes>(plan, re, im);
  // Writes h + 1 interleaved bins, 2h + 2 floats, through out.
  Separate(re[cur], im[cur], cos_.data(), sin_.data(), h, reinterpret_cast<float*>(out));
}

}  // namespace tl
