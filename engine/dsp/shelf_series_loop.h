// The series loop of ShelfSeries for any number of double lanes, written
// once: `Traits` names the register type (Traits::Lanes, Traits::Indices,
// Traits::kWidth) and how a group takes its inputs (Traits::shiftIn: each lane
// takes the lane below it, lane 0 takes the top lane of `carry`).
//
// Everything here has internal linkage: each file that includes it builds
// its own copy for the instruction set it is compiled for
// (shelf_series_four_lanes.cpp for AVX2, shelf_series_eight_lanes.cpp for
// AVX-512), and no copy can stand in for another. Include the standard
// headers first.
#pragma once

#include <cstring>

#include "engine/dsp/shelf_series.h"

namespace Dsp {
namespace {

template <class Traits>
struct SeriesLoop {
  using Lanes = typename Traits::Lanes;
  using Indices = typename Traits::Indices;
  static constexpr int kWidth = Traits::kWidth;

  static Lanes load(const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

  static void store(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

  static Lanes splat(double x) {
    Lanes v;
    for (int i = 0; i < kWidth; ++i) v[i] = x;
    return v;
  }

  // kWidth bands of the pass, lane l holding band first + l.
  struct Group {
    Lanes alpha, b1, A, inverseA, ratio, inverseRatio, gain, gainStep;
    Lanes v1[2], v2[2], offset[2];
    Lanes out[2];  // what each band gave at the last step
  };

  static void loadGroup(const ShelfSeries& s, int first, Group& g) {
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

  static void storeGroup(const Group& g, int first, ShelfSeries& s) {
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
  // coefficients (GainGlide::coefficients), filter (DirectFormII::process1
  // with the offset). Masked: only lanes set in `advances` advance and only
  // lanes set in `active` keep what they computed.
  template <bool Masked>
  [[gnu::always_inline]] static inline void step(Group& g, const Lanes (&in)[2], Indices active, Indices advances) {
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

  // numGroups groups, band k (lane k % kWidth of group k / kWidth) on sample
  // t - k at step t.
  template <int numGroups>
  static void run(ShelfSeries& s, int n, double* left, double* right) {
    constexpr int kBands = kWidth * numGroups;
    Group g[numGroups];
    for (int i = 0; i < numGroups; ++i) loadGroup(s, kWidth * i, g[i]);
    double* const y[2] = {left, right};

    // Band k's input: band k - 1's output of the last step; band 0 takes the
    // new sample (0 past the end, where band 0 no longer counts).
    Lanes in[numGroups][2];
    const auto takeInputs = [&](int t) {
      for (int c = 0; c < 2; ++c) {
        in[0][c] = Traits::shiftIn(g[0].out[c], splat(t < n ? y[c][t] : 0.0));
        for (int i = 1; i < numGroups; ++i) in[i][c] = Traits::shiftIn(g[i].out[c], g[i - 1].out[c]);
      }
    };
    // The last band's sample of step t.
    const auto giveOutput = [&](int t) {
      const int j = t - (kBands - 1);
      if (j < 0) return;
      for (int c = 0; c < 2; ++c) y[c][j] = g[numGroups - 1].out[c][kWidth - 1];
    };
    const auto maskedStep = [&](int t) {
      takeInputs(t);
      for (int i = 0; i < numGroups; ++i) {
        Indices sample, zero, size;
        for (int l = 0; l < kWidth; ++l) {
          sample[l] = static_cast<long long>(t) - (static_cast<long long>(kWidth) * i + l);
          zero[l] = 0;
          size[l] = n;
        }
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

    for (int i = 0; i < numGroups; ++i) storeGroup(g[i], kWidth * i, s);
  }
};

}  // namespace
}  // namespace Dsp
