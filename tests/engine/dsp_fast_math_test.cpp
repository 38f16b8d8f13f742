/*
 * Pins Dsp::fastSinCos and Dsp::fastSqrt to worked values and error bounds. For fastSinCos, one
 * wrap brings an angle past +-pi back into range, and the largest error over one turn is fixed at
 * about 0.00109. The 5pi case shows that an angle needing a second wrap comes out far outside
 * -1..1. For fastSqrt, the result is exact at 1, 4 and 0.25, and elsewhere lies between the true
 * root and 1.0607 times it, over twelve decades.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/dsp/fast_math.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct SinCosCase {
  const char* label;
  double angle;
  double sine;
  double sineTolerance;
  double cosine;
  double cosineTolerance;
};

TEST(FastSinCos, WorkedValues) {
  // Each case has its own tolerance for sine and for cosine, because the accuracy varies with the
  // angle. At 0 the sine is exactly 0, while the cosine is 1 - 1.04e-8.
  const SinCosCase cases[] = {
      {"0", 0.0, 0.0, 0.0, 1.0 - 1.04e-8, 1e-10},
      {"pi/2", kPi / 2, 1.0 - 1.04e-8, 1e-10, -1.5e-8, 1e-9},
      {"pi/4", kPi / 4, 0.7078125, 5e-8, 0.7078125, 5e-8},
      {"pi/6", kPi / 6, 0.5, 3e-9, 0.8666667, 5e-8},
      {"4.0 wraps to 4 - 2pi", 4.0, -0.7575591, 5e-8, -0.6542335, 5e-8},
      // Below -pi the wrap adds 2pi: the sine mirrors that of 4.0.
      {"-4.0 wraps to 2pi - 4", -4.0, 0.7575591, 5e-8, -0.6542335, 5e-8},
      // One wrap only: the parabola is evaluated at 3pi (sine) and 1.5pi (cosine).
      {"5pi", 5 * kPi, -148.2, 1e-5, -4.35, 1e-6},
  };
  for (const SinCosCase& c : cases) {
    double sine = 0.0;
    double cosine = 0.0;
    Dsp::fastSinCos(c.angle, &sine, &cosine);
    EXPECT_NEAR(sine, c.sine, c.sineTolerance) << c.label;
    EXPECT_NEAR(cosine, c.cosine, c.cosineTolerance) << c.label;
  }
}

TEST(FastSinCos, LargestErrorOverOneTurn) {
  double largest = 0.0;
  // 2^20 steps, with the endpoint i = kSteps included, cover -pi to pi inclusive.
  constexpr int kSteps = 1 << 20;
  for (int i = 0; i <= kSteps; ++i) {
    const double x = -kPi + 2.0 * kPi * i / kSteps;
    double sine = 0.0;
    double cosine = 0.0;
    Dsp::fastSinCos(x, &sine, &cosine);
    largest = std::max({largest, std::fabs(sine - std::sin(x)), std::fabs(cosine - std::cos(x))});
  }
  // The maximum itself is pinned, not just bounded above, so a less accurate approximation fails
  // this test and so does a more accurate one.
  EXPECT_NEAR(largest, 0.00109, 0.000005);
}

TEST(FastSqrt, WorkedValues) {
  const struct {
    double value;
    double root;
  } cases[] = {{1.0, 1.0}, {4.0, 2.0}, {0.25, 0.5}, {2.0, 1.5}, {0.5, 0.75}, {3.0, 1.75}};
  for (const auto& c : cases) EXPECT_EQ(Dsp::fastSqrt(c.value), c.root) << c.value;
}

TEST(FastSqrt, NeverBelowTheRootAndAtMostSixPercentAbove) {
  // v grows 1.37 percent per step from 1e-6 to 1e6. The upper limit is the ratio at 2: 1.5 /
  // 1.4142 = 1.0607.
  for (double v = 1e-6; v < 1e6; v *= 1.0137) {
    const double ratio = Dsp::fastSqrt(v) / std::sqrt(v);
    ASSERT_GE(ratio, 1.0 - 1e-15) << v;
    ASSERT_LE(ratio, 1.0607) << v;
  }
}

}  // namespace
