// Approximate sine, cosine and square root for the coefficient set-ups.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace Dsp {

namespace detail {
// Parabola through 0, +-pi/2 and +-pi, then one refinement step; largest
// error about 0.0011 on [-pi, pi].
inline double parabolicSine(double x) {
  const double y = 1.27323954 * x - 0.405284735 * x * std::fabs(x);
  return y + 0.225 * (y * std::fabs(y) - y);
}
}  // namespace detail

// Sine and cosine of x. Wraps only once: angles outside [-3pi, 3pi] give
// values that are no sine or cosine.
inline void fastSinCos(double x, double* sine, double* cosine) {
  constexpr double kPi = 3.141592653589793;
  constexpr double kTwoPi = 6.283185307179586;
  constexpr double kHalfPi = 1.5707963267948966;
  if (x < -kPi) {
    x += kTwoPi;
  } else if (x > kPi) {
    x -= kTwoPi;
  }
  *sine = detail::parabolicSine(x);
  double shifted = x + kHalfPi;
  if (shifted > kPi) shifted -= kTwoPi;
  *cosine = detail::parabolicSine(shifted);
}

// Square root by halving the exponent bits: exact at even powers of two,
// never below the true root and at most 6.07 % above it. For v >= 0.
inline double fastSqrt(double v) {
  const auto bits = std::bit_cast<std::int64_t>(v);
  return std::bit_cast<double>((bits >> 1) + 0x1FF8000000000000LL);
}

}  // namespace Dsp
