/*
 * Computes RBJ cookbook coefficients in the order (a0, a1, a2, b0, b1, b2). The shelves return
 * them raw from the fast sine, cosine and roots. Band pass, band stop and all-pass use the library
 * sine and cosine and store through setCoefficients.
 */
#include "engine/dsp/rbj.h"

#include <cmath>

namespace Dsp::RBJ {

void librarySinCos(double x, double* sine, double* cosine) {
  *sine = std::sin(x);
  *cosine = std::cos(x);
}

namespace {

// 2 * sqrt(A) * alpha of the cookbook shelves, with approximate roots and the
// magnitude of the radicand, so that steep slopes still give finite values.
double shelfTerm(double sn, double A, double shelfSlope) {
  // At S = 1 the radicand is exactly 2 for any gain; for S above 1 and a large A it turns
  // negative, and fabs keeps its magnitude instead.
  return ((sn * 0.5) * fastSqrt(std::fabs((1.0 / A + A) * (1.0 / shelfSlope - 1.0) + 2.0))) * (fastSqrt(A) * 2.0);
}

// Bandwidth term of the designs that use the library's sine.
double libraryAlpha(double sn, double w0, double bandWidth) {
  // Example: a bandwidth of 1 at w0 = pi/2 gives sn = 1 and alpha = sinh(0.5444), about 0.5718.
  return sn * std::sinh(bandWidth * (std::log(2.0) * 0.5) * w0 / sn);
}

}  // namespace

Coefficients lowShelfCoefficients(double sampleRate, double cutoffFrequency, double gainDb, double shelfSlope) {
  const double A = gainFactor(gainDb);
  double sn = 0.0;
  double cs = 0.0;
  fastSinCos(angle(sampleRate, cutoffFrequency), &sn, &cs);
  const double sq = shelfTerm(sn, A, shelfSlope);
  // At 0 dB, A = 1 and the numerator equals the denominator term by term, so the section passes
  // its input unchanged.
  return {(A + 1.0) + (A - 1.0) * cs + sq,
          -2.0 * ((A + 1.0) * cs + (A - 1.0)),
          (A + 1.0) + (A - 1.0) * cs - sq,
          A * ((A + 1.0) - (A - 1.0) * cs + sq),
          2.0 * A * ((A - 1.0) - (A + 1.0) * cs),
          A * ((A + 1.0) - (A - 1.0) * cs - sq)};
}

Coefficients highShelfCoefficients(double sampleRate, double cutoffFrequency, double gainDb, double shelfSlope) {
  const double A = gainFactor(gainDb);
  double sn = 0.0;
  double cs = 0.0;
  fastSinCos(angle(sampleRate, cutoffFrequency), &sn, &cs);
  const double sq = shelfTerm(sn, A, shelfSlope);
  return {(A + 1.0) - (A - 1.0) * cs + sq,
          2.0 * ((A - 1.0) - (A + 1.0) * cs),
          (A + 1.0) - (A - 1.0) * cs - sq,
          A * ((A + 1.0) + (A - 1.0) * cs + sq),
          -2.0 * A * ((A + 1.0) * cs + (A - 1.0)),
          A * ((A + 1.0) + (A - 1.0) * cs - sq)};
}

void BandPass2::setup(double sampleRate, double centerFrequency, double bandWidth) {
  const double w0 = angle(sampleRate, centerFrequency);
  const double sn = std::sin(w0);
  const double cs = std::cos(w0);
  const double alpha = libraryAlpha(sn, w0, bandWidth);
  // Numerator alpha, 0, -alpha puts zeros at DC and Nyquist, with unity gain at the centre.
  setCoefficients({1.0 + alpha, -2.0 * cs, 1.0 - alpha, alpha, 0.0, -alpha});
}

void BandStop::setup(double sampleRate, double centerFrequency, double bandWidth) {
  const double w0 = angle(sampleRate, centerFrequency);
  const double sn = std::sin(w0);
  const double cs = std::cos(w0);
  const double alpha = libraryAlpha(sn, w0, bandWidth);
  // Numerator 1, -2cs, 1 places both zeros on the unit circle at w0.
  setCoefficients({1.0 + alpha, -2.0 * cs, 1.0 - alpha, 1.0, -2.0 * cs, 1.0});
}

void AllPass::setup(double sampleRate, double phaseFrequency, double q) {
  const double w0 = angle(sampleRate, phaseFrequency);
  const double sn = std::sin(w0);
  const double cs = std::cos(w0);
  const double alpha = sn / (2.0 * q);
  // The numerator is the denominator reversed, so the magnitude is 1 at every frequency and only
  // the phase changes.
  setCoefficients({1.0 + alpha, -2.0 * cs, 1.0 - alpha, 1.0 - alpha, -2.0 * cs, 1.0 + alpha});
}

}  // namespace Dsp::RBJ
