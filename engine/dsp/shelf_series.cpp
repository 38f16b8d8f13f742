#include "engine/dsp/shelf_series.h"

#include "engine/dsp/cpu_features.h"

#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define DSP_FOUR_LANES 1
#else
#define DSP_FOUR_LANES 0
#endif

namespace Dsp {

bool supportsSeriesLanes(SeriesLanes lanes) { return lanes != SeriesLanes::Four || (DSP_FOUR_LANES && hasAvx2()); }

SeriesLanes widestSeriesLanes() {
  return supportsSeriesLanes(SeriesLanes::Four) ? SeriesLanes::Four : SeriesLanes::Two;
}

#if DSP_FOUR_LANES
// Only this loop is built for AVX2; callers check supportsSeriesLanes first.
// Not "fma": a fused multiply-add rounds once where the reference rounds twice.
#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

typedef double Lanes __attribute__((vector_size(32)));
typedef long long Indices __attribute__((vector_size(32)));

Lanes load(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

Lanes splat(double x) { return Lanes{x, x, x, x}; }

// Four bands of the pass, lane l holding band first + l.
struct Group {
  Lanes alpha, b1, A, inverseA, ratio, inverseRatio, gain, gainStep;
  Lanes v1[2], v2[2], offset[2];
  Lanes out[2];  // what each band gave at the last step
};

void loadGroup(const ShelfSeries& s, int first, Group& g) {
  g.alpha = load(s.alpha + first);
  g.b1 = load(s.b1 + first);
  g.A = load(s.A + first);
  g.inverseA = load(s.inverseA + first);
  g.ratio = load(s.ratio + first);
  g.inverseRatio = load(s.inverseRatio + first);
  g.gain = load(s.gain + first);
  g.gainStep = load(s.gainStep + first);
  for (int c = 0; c < 2; ++c) {
    g.v1[c] = load(s.v1[c] + first);
    g.v2[c] = load(s.v2[c] + first);
    g.offset[c] = load(s.offset[c] + first);
    g.out[c] = Lanes{};
  }
}

void storeGroup(const Group& g, int first, ShelfSeries& s) {
  store(s.A + first, g.A);
  store(s.inverseA + first, g.inverseA);
  store(s.gain + first, g.gain);
  for (int c = 0; c < 2; ++c) {
    store(s.v1[c] + first, g.v1[c]);
    store(s.v2[c] + first, g.v2[c]);
    store(s.offset[c] + first, g.offset[c]);
  }
}

// One sample of each band of the group: advance the glide, set up the
// coefficients (GainGlide::coefficients), filter (DirectFormII::process1 with
// the offset). Masked: only lanes set in `advances` advance and only lanes
// set in `active` keep what they computed.
template <bool Masked>
[[gnu::always_inline]] inline void step(Group& g, const Lanes (&in)[2], Indices active, Indices advances) {
  Lanes A = g.A * g.ratio;
  Lanes inverseA = g.inverseA * g.inverseRatio;
  Lanes gain = g.gain + g.gainStep;
  if constexpr (Masked) {
    A = advances ? A : g.A;
    inverseA = advances ? inverseA : g.inverseA;
    gain = advances ? gain : g.gain;
  }
  g.A = A;
  g.inverseA = inverseA;
  g.gain = gain;

  const Lanes one = splat(1.0);
  const Lanes alphaA = g.alpha * A;
  const Lanes alphaOverA = g.alpha * inverseA;
  const Lanes scale = one / (one + alphaOverA);
  const Lanes a1 = g.b1 * scale;  // equal to b1
  const Lanes a2 = (one - alphaOverA) * scale;
  const Lanes b0 = (one + alphaA) * scale;
  const Lanes b2 = (one - alphaA) * scale;

  for (int c = 0; c < 2; ++c) {
    const Lanes offset = -g.offset[c];
    const Lanes w = in[c] - a1 * g.v1[c] - a2 * g.v2[c] + offset;
    g.out[c] = b0 * w + a1 * g.v1[c] + b2 * g.v2[c];
    if constexpr (Masked) {
      g.v2[c] = active ? g.v1[c] : g.v2[c];
      g.v1[c] = active ? w : g.v1[c];
      g.offset[c] = active ? offset : g.offset[c];
    } else {
      g.v2[c] = g.v1[c];
      g.v1[c] = w;
      g.offset[c] = offset;
    }
  }
}

// numGroups groups, band k (lane k % 4 of group k / 4) on sample t - k at
// step t.
template <int numGroups>
void run(ShelfSeries& s, int n, double* left, double* right) {
  constexpr int kBands = 4 * numGroups;
  Group g[numGroups];
  for (int i = 0; i < numGroups; ++i) loadGroup(s, 4 * i, g[i]);
  double* const y[2] = {left, right};

  // Band k's input: band k - 1's output of the last step; band 0 takes the
  // new sample (0 past the end, where band 0 no longer counts). Each group's
  // outputs turn one lane up; lane 0 then takes the last lane of the group
  // before, or the sample.
  Lanes in[numGroups][2];
  const auto takeInputs = [&](int t) {
    for (int c = 0; c < 2; ++c) {
      Lanes turned[numGroups];
      for (int i = 0; i < numGroups; ++i) turned[i] = _mm256_permute4x64_pd(g[i].out[c], 0x93);  // 3, 0, 1, 2
      in[0][c] = _mm256_blend_pd(turned[0], splat(t < n ? y[c][t] : 0.0), 1);
      for (int i = 1; i < numGroups; ++i) in[i][c] = _mm256_blend_pd(turned[i], turned[i - 1], 1);
    }
  };
  // The last band's sample of step t.
  const auto giveOutput = [&](int t) {
    const int j = t - (kBands - 1);
    if (j < 0) return;
    for (int c = 0; c < 2; ++c) y[c][j] = g[numGroups - 1].out[c][3];
  };
  const auto maskedStep = [&](int t) {
    takeInputs(t);
    for (int i = 0; i < numGroups; ++i) {
      const long long first = 4LL * i;
      const Indices sample = static_cast<long long>(t) - Indices{first, first + 1, first + 2, first + 3};
      const Indices zero = {0, 0, 0, 0}, size = {n, n, n, n};
      const Indices inBlock = sample < size;
      step<true>(g[i], in[i], (sample >= zero) & inBlock, (sample > zero) & inBlock);
    }
    giveOutput(t);
  };

  // Every band is on its samples 1 to n - 1 from step kBands to step n - 1.
  const int steps = n + kBands - 1;
  int t = 0;
  for (; t < (kBands < steps ? kBands : steps); ++t) maskedStep(t);
  for (; t < n; ++t) {
    takeInputs(t);
    for (int i = 0; i < numGroups; ++i) step<false>(g[i], in[i], Indices{}, Indices{});
    giveOutput(t);
  }
  for (; t < steps; ++t) maskedStep(t);

  for (int i = 0; i < numGroups; ++i) storeGroup(g[i], 4 * i, s);
}

}  // namespace

void runShelfSeriesFourLanes(ShelfSeries& bands, int numSamples, double* left, double* right) {
  if (numSamples <= 0) return;
  switch (bands.count) {
    case 4: run<1>(bands, numSamples, left, right); break;
    case 8: run<2>(bands, numSamples, left, right); break;
    default: break;
  }
}

#pragma GCC pop_options
#else
void runShelfSeriesFourLanes(ShelfSeries&, int, double*, double*) {}
#endif

}  // namespace Dsp
