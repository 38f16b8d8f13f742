#include "engine/real_fft.h"
#include "engine/float_lanes.h"

#include <cmath>
#include <stdexcept>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tl {

namespace {

using Lanes = FloatLanes;

inline Lanes Splat(float x) { return Lanes{x, x, x, x}; }

struct Split {
  const float* re;
  const float* im;
};

struct SplitOut {
  float* re;
  float* im;
};

// One radix-4 butterfly on four lanes: inputs a, b, c, d (re, im), outputs
// y0..y3 with y1..y3 turned by the twiddles w1..w3.
struct Butterfly {
  Lanes y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
};

inline Butterfly Radix4(Lanes ar, Lanes ai, Lanes br, Lanes bi, Lanes cr, Lanes ci, Lanes dr, Lanes di,
                        Lanes w1r, Lanes w1i, Lanes w2r, Lanes w2i, Lanes w3r, Lanes w3i) {
  const Lanes apcR = ar + cr, apcI = ai + ci;
  const Lanes amcR = ar - cr, amcI = ai - ci;
  const Lanes bpdR = br + dr, bpdI = bi + di;
  const Lanes bmdR = br - dr, bmdI = bi - di;
  // (a - c) - i (b - d) and (a - c) + i (b - d)
  const Lanes t1r = amcR + bmdI, t1i = amcI - bmdR;
  const Lanes t3r = amcR - bmdI, t3i = amcI + bmdR;
  const Lanes t2r = apcR - bpdR, t2i = apcI - bpdI;
  Butterfly o;
  o.y0r = apcR + bpdR;
  o.y0i = apcI + bpdI;
  o.y1r = t1r * w1r - t1i * w1i;
  o.y1i = t1r * w1i + t1i * w1r;
  o.y2r = t2r * w2r - t2i * w2i;
  o.y2i = t2r * w2i + t2i * w2r;
  o.y3r = t3r * w3r - t3i * w3i;
  o.y3i = t3r * w3i + t3i * w3r;
  return o;
}

// Stores rows r0..r3 (lane l of row r belongs at p[4 l + r]) transposed.
inline void StoreTransposed(float* p, Lanes r0, Lanes r1, Lanes r2, Lanes r3) {
#if defined(__SSE__)
  __m128 a = r0, b = r1, c = r2, d = r3;
  _MM_TRANSPOSE4_PS(a, b, c, d);
  _mm_storeu_ps(p, a);
  _mm_storeu_ps(p + 4, b);
  _mm_storeu_ps(p + 8, c);
  _mm_storeu_ps(p + 12, d);
#else
  for (int l = 0; l < 4; ++l) {
    p[4 * l] = r0[l];
    p[4 * l + 1] = r1[l];
    p[4 * l + 2] = r2[l];
    p[4 * l + 3] = r3[l];
  }
#endif
}

// First stage (stride 1): four consecutive p per step, outputs transposed.
void FirstStage(int n, const float* tw, Split x, SplitOut y) {
  const int m = n / 4;
  const float *w1r = tw, *w1i = tw + m, *w2r = tw + 2 * m, *w2i = tw + 3 * m, *w3r = tw + 4 * m,
              *w3i = tw + 5 * m;
  for (int p = 0; p < m; p += 4) {
    const Butterfly o = Radix4(LoadLanes(x.re + p), LoadLanes(x.im + p), LoadLanes(x.re + p + m), LoadLanes(x.im + p + m),
                               LoadLanes(x.re + p + 2 * m), LoadLanes(x.im + p + 2 * m), LoadLanes(x.re + p + 3 * m),
                               LoadLanes(x.im + p + 3 * m), LoadLanes(w1r + p), LoadLanes(w1i + p), LoadLanes(w2r + p),
                               LoadLanes(w2i + p), LoadLanes(w3r + p), LoadLanes(w3i + p));
    StoreTransposed(y.re + 4 * p, o.y0r, o.y1r, o.y2r, o.y3r);
    StoreTransposed(y.im + 4 * p, o.y0i, o.y1i, o.y2i, o.y3i);
  }
}

// Later stages (stride s >= 4): the s interleaved sub-transforms share each
// twiddle, four of them per step.
void LaterStage(int n, int s, const float* tw, Split x, SplitOut y) {
  const int m = n / 4;
  const std::size_t ss = static_cast<std::size_t>(s);
  for (int p = 0; p < m; ++p) {
    const Lanes w1r = Splat(tw[p]), w1i = Splat(tw[m + p]), w2r = Splat(tw[2 * m + p]),
                w2i = Splat(tw[3 * m + p]), w3r = Splat(tw[4 * m + p]), w3i = Splat(tw[5 * m + p]);
    const std::size_t in0 = ss * static_cast<std::size_t>(p);
    const std::size_t step = ss * static_cast<std::size_t>(m);
    const std::size_t out0 = ss * static_cast<std::size_t>(4 * p);
    for (std::size_t q = 0; q < ss; q += 4) {
      const std::size_t i = in0 + q;
      const Butterfly o = Radix4(LoadLanes(x.re + i), LoadLanes(x.im + i), LoadLanes(x.re + i + step), LoadLanes(x.im + i + step),
                                 LoadLanes(x.re + i + 2 * step), LoadLanes(x.im + i + 2 * step), LoadLanes(x.re + i + 3 * step),
                                 LoadLanes(x.im + i + 3 * step), w1r, w1i, w2r, w2i, w3r, w3i);
      const std::size_t j = out0 + q;
      StoreLanes(y.re + j, o.y0r);
      StoreLanes(y.im + j, o.y0i);
      StoreLanes(y.re + j + ss, o.y1r);
      StoreLanes(y.im + j + ss, o.y1i);
      StoreLanes(y.re + j + 2 * ss, o.y2r);
      StoreLanes(y.im + j + 2 * ss, o.y2i);
      StoreLanes(y.re + j + 3 * ss, o.y3r);
      StoreLanes(y.im + j + 3 * ss, o.y3i);
    }
  }
}

// Last stage when log2 of the complex size is odd: 2-point transforms at
// stride s, no twiddles.
void FinalRadix2(int s, Split x, SplitOut y) {
  for (int q = 0; q < s; q += 4) {
    const Lanes ar = LoadLanes(x.re + q), ai = LoadLanes(x.im + q);
    const Lanes br = LoadLanes(x.re + q + s), bi = LoadLanes(x.im + q + s);
    StoreLanes(y.re + q, ar + br);
    StoreLanes(y.im + q, ai + bi);
    StoreLanes(y.re + q + s, ar - br);
    StoreLanes(y.im + q + s, ai - bi);
  }
}

// Even samples to re, odd to im.
void Deinterleave(const float* __restrict in, std::size_t h, float* __restrict re, float* __restrict im) {
  std::size_t i = 0;
#if defined(__SSE__)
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
  o[0] = zr[0] + zi[0];
  o[1] = 0.0f;
  o[2 * h] = zr[0] - zi[0];
  o[2 * h + 1] = 0.0f;
  auto scalar = [&](std::size_t k) {
    const float ar = zr[k], ai = zi[k];
    const float br = zr[h - k], bi = zi[h - k];
    const float er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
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
  while (len >= 4) {
    stages_.push_back({len, stride, twiddles_.size()});
    const int m = len / 4;
    for (int k = 1; k <= 3; ++k) {
      const std::size_t start = twiddles_.size();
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
    const double angle = twoPi * static_cast<double>(k) / static_cast<double>(n);
    cos_[static_cast<std::size_t>(k)] = static_cast<float>(std::cos(angle));
    sin_[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(angle));
  }
  for (int b = 0; b < 2; ++b) {
    re_[b].assign(static_cast<std::size_t>(half_), 0.0f);
    im_[b].assign(static_cast<std::size_t>(half_), 0.0f);
  }
}

void RealFft::Forward(const float* in, std::complex<float>* out) {
  const std::size_t h = static_cast<std::size_t>(half_);
  Deinterleave(in, h, re_[0].data(), im_[0].data());
  int cur = 0;
  for (const Stage& st : stages_) {
    const Split x{re_[cur].data(), im_[cur].data()};
    const SplitOut y{re_[1 - cur].data(), im_[1 - cur].data()};
    const float* tw = twiddles_.data() + st.twiddles;
    if (st.s == 1)
      FirstStage(st.n, tw, x, y);
    else
      LaterStage(st.n, st.s, tw, x, y);
    cur = 1 - cur;
  }
  if (finalRadix2_) {
    FinalRadix2(half_ / 2, {re_[cur].data(), im_[cur].data()}, {re_[1 - cur].data(), im_[1 - cur].data()});
    cur = 1 - cur;
  }

  Separate(re_[cur].data(), im_[cur].data(), cos_.data(), sin_.data(), h, reinterpret_cast<float*>(out));
}

}  // namespace tl
