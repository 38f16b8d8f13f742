// The radix-4 passes of RealFft, written once for any number of float lanes
// (four: SSE, every x86-64; eight: AVX2). Every lane does the same operations
// in the same order, so both widths give the same bits.
//
// Everything here has internal linkage: each file that includes it builds
// its own copy for the instruction set it is compiled for (real_fft.cpp for
// the baseline, real_fft_eight_lanes.cpp for AVX2), and no copy built for a
// wider set can stand in for another. Include the standard headers first.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/real_fft.h"

namespace tl {
namespace {

template <class L>
constexpr int kWidth = static_cast<int>(sizeof(L) / sizeof(float));

template <class L>
L Load(const float* p) {
  L v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class L>
void Store(float* p, L v) {
  std::memcpy(p, &v, sizeof v);
}

template <class L>
L Splat(float x) {
  L v;
  for (int i = 0; i < kWidth<L>; ++i) v[i] = x;
  return v;
}

struct Split {
  const float* re;
  const float* im;
};

struct SplitOut {
  float* re;
  float* im;
};

// One radix-4 butterfly per lane: inputs a, b, c, d (re, im), outputs
// y0..y3 with y1..y3 turned by the twiddles w1..w3.
template <class L>
struct Butterfly {
  L y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
};

template <class L>
Butterfly<L> Radix4(L ar, L ai, L br, L bi, L cr, L ci, L dr, L di, L w1r, L w1i, L w2r, L w2i, L w3r, L w3i) {
  const L apcR = ar + cr, apcI = ai + ci;
  const L amcR = ar - cr, amcI = ai - ci;
  const L bpdR = br + dr, bpdI = bi + di;
  const L bmdR = br - dr, bmdI = bi - di;
  // (a - c) - i (b - d) and (a - c) + i (b - d)
  const L t1r = amcR + bmdI, t1i = amcI - bmdR;
  const L t3r = amcR - bmdI, t3i = amcI + bmdR;
  const L t2r = apcR - bpdR, t2i = apcI - bpdI;
  Butterfly<L> o;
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

// Stores rows r0..r3 (lane l of row r belongs at p[4 l + r]) transposed, four
// lanes at a time.
template <class L>
void StoreTransposed(float* p, L r0, L r1, L r2, L r3) {
#if defined(__SSE__)
  for (int q = 0; q < kWidth<L> / 4; ++q) {
    __m128 a, b, c, d;
    std::memcpy(&a, reinterpret_cast<const float*>(&r0) + 4 * q, sizeof a);
    std::memcpy(&b, reinterpret_cast<const float*>(&r1) + 4 * q, sizeof b);
    std::memcpy(&c, reinterpret_cast<const float*>(&r2) + 4 * q, sizeof c);
    std::memcpy(&d, reinterpret_cast<const float*>(&r3) + 4 * q, sizeof d);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    float* o = p + 16 * q;
    _mm_storeu_ps(o, a);
    _mm_storeu_ps(o + 4, b);
    _mm_storeu_ps(o + 8, c);
    _mm_storeu_ps(o + 12, d);
  }
#else
  for (int l = 0; l < kWidth<L>; ++l) {
    p[4 * l] = r0[l];
    p[4 * l + 1] = r1[l];
    p[4 * l + 2] = r2[l];
    p[4 * l + 3] = r3[l];
  }
#endif
}

// First pass (stride 1): consecutive p in the lanes, outputs transposed.
template <class L>
void FirstPass(int n, const float* tw, Split x, SplitOut y) {
  const int m = n / 4;
  const float *w1r = tw, *w1i = tw + m, *w2r = tw + 2 * m, *w2i = tw + 3 * m, *w3r = tw + 4 * m,
              *w3i = tw + 5 * m;
  for (int p = 0; p < m; p += kWidth<L>) {
    const Butterfly<L> o =
        Radix4(Load<L>(x.re + p), Load<L>(x.im + p), Load<L>(x.re + p + m), Load<L>(x.im + p + m),
               Load<L>(x.re + p + 2 * m), Load<L>(x.im + p + 2 * m), Load<L>(x.re + p + 3 * m),
               Load<L>(x.im + p + 3 * m), Load<L>(w1r + p), Load<L>(w1i + p), Load<L>(w2r + p), Load<L>(w2i + p),
               Load<L>(w3r + p), Load<L>(w3i + p));
    StoreTransposed(y.re + 4 * p, o.y0r, o.y1r, o.y2r, o.y3r);
    StoreTransposed(y.im + 4 * p, o.y0i, o.y1i, o.y2i, o.y3i);
  }
}

// Later passes (stride s, a multiple of the width): the s interleaved
// sub-transforms share each twiddle, one per lane.
template <class L>
void LaterPass(int n, int s, const float* tw, Split x, SplitOut y) {
  const int m = n / 4;
  const std::size_t ss = static_cast<std::size_t>(s);
  for (int p = 0; p < m; ++p) {
    const L w1r = Splat<L>(tw[p]), w1i = Splat<L>(tw[m + p]), w2r = Splat<L>(tw[2 * m + p]),
            w2i = Splat<L>(tw[3 * m + p]), w3r = Splat<L>(tw[4 * m + p]), w3i = Splat<L>(tw[5 * m + p]);
    const std::size_t in0 = ss * static_cast<std::size_t>(p);
    const std::size_t step = ss * static_cast<std::size_t>(m);
    const std::size_t out0 = ss * static_cast<std::size_t>(4 * p);
    for (std::size_t q = 0; q < ss; q += kWidth<L>) {
      const std::size_t i = in0 + q;
      const Butterfly<L> o = Radix4(Load<L>(x.re + i), Load<L>(x.im + i), Load<L>(x.re + i + step),
                                    Load<L>(x.im + i + step), Load<L>(x.re + i + 2 * step), Load<L>(x.im + i + 2 * step),
                                    Load<L>(x.re + i + 3 * step), Load<L>(x.im + i + 3 * step), w1r, w1i, w2r, w2i,
                                    w3r, w3i);
      const std::size_t j = out0 + q;
      Store(y.re + j, o.y0r);
      Store(y.im + j, o.y0i);
      Store(y.re + j + ss, o.y1r);
      Store(y.im + j + ss, o.y1i);
      Store(y.re + j + 2 * ss, o.y2r);
      Store(y.im + j + 2 * ss, o.y2i);
      Store(y.re + j + 3 * ss, o.y3r);
      Store(y.im + j + 3 * ss, o.y3i);
    }
  }
}

// Last pass when log2 of the complex size is odd: 2-point transforms at
// stride s, no twiddles.
template <class L>
void FinalRadix2(int s, Split x, SplitOut y) {
  for (int q = 0; q < s; q += kWidth<L>) {
    const L ar = Load<L>(x.re + q), ai = Load<L>(x.im + q);
    const L br = Load<L>(x.re + q + s), bi = Load<L>(x.im + q + s);
    Store(y.re + q, ar + br);
    Store(y.im + q, ai + bi);
    Store(y.re + q + s, ar - br);
    Store(y.im + q + s, ai - bi);
  }
}

// All passes over the split buffers re[0], im[0] (the input) and re[1],
// im[1]; returns the index of the pair that holds the result. Wide lanes
// where the stride allows, Narrow where it is below their width.
template <class Wide, class Narrow>
int RunPasses(const RealFftPlan& plan, float* const* re, float* const* im) {
  int cur = 0;
  for (int k = 0; k < plan.numPasses; ++k) {
    const RealFftPass& pass = plan.passes[k];
    const Split x{re[cur], im[cur]};
    const SplitOut y{re[1 - cur], im[1 - cur]};
    const float* tw = plan.twiddles + pass.twiddles;
    if (pass.s == 1)
      FirstPass<Wide>(pass.n, tw, x, y);
    else if (pass.s % kWidth<Wide> == 0)
      LaterPass<Wide>(pass.n, pass.s, tw, x, y);
    else
      LaterPass<Narrow>(pass.n, pass.s, tw, x, y);
    cur = 1 - cur;
  }
  if (plan.finalRadix2) {
    const int s = plan.half / 2;
    if (s % kWidth<Wide> == 0)
      FinalRadix2<Wide>(s, {re[cur], im[cur]}, {re[1 - cur], im[1 - cur]});
    else
      FinalRadix2<Narrow>(s, {re[cur], im[cur]}, {re[1 - cur], im[1 - cur]});
    cur = 1 - cur;
  }
  return cur;
}

}  // namespace
}  // namespace tl
