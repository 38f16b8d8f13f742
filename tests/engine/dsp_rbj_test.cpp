#include <gtest/gtest.h>

#include <cmath>

#include "engine/dsp/rbj.h"

namespace {

using Dsp::Params;
using Dsp::RBJ::Coefficients;

double magnitudeDb(std::complex<double> h) { return 20.0 * std::log10(std::abs(h)); }

void expectCoefficients(const Coefficients& actual, const Coefficients& expected, double tolerance) {
  EXPECT_NEAR(actual.a0, expected.a0, tolerance);
  EXPECT_NEAR(actual.a1, expected.a1, tolerance);
  EXPECT_NEAR(actual.a2, expected.a2, tolerance);
  EXPECT_NEAR(actual.b0, expected.b0, tolerance);
  EXPECT_NEAR(actual.b1, expected.b1, tolerance);
  EXPECT_NEAR(actual.b2, expected.b2, tolerance);
}

TEST(RbjBandShelf, WorkedCoefficientsWithFastSineAndCosine) {
  const Coefficients c = Dsp::RBJ::bandShelfCoefficients(44100, 1000, -6, 1);
  expectCoefficients(c, {1.0711840, -1.9798742, 0.9288160, 1.0356765, -1.9798742, 0.9643235}, 5e-8);
}

TEST(RbjBandShelf, WorkedCoefficientsWithLibrarySineAndCosine) {
  const Coefficients c = Dsp::RBJ::bandShelfCoefficients(
      Dsp::RBJ::bandShelfTerms(44100, 1000, 1, Dsp::RBJ::librarySinCos), Dsp::RBJ::gainFactor(-6));
  expectCoefficients(c, {1.0711631, -1.9797349, 0.9288369, 1.0356660, -1.9797349, 0.9643340}, 5e-8);
}

TEST(RbjBandShelf, StoreKeepsA0AndDividesTheRest) {
  Dsp::RBJ::BandShelf design;
  design.setup(44100, 1000, -6, 1);
  const Coefficients c = Dsp::RBJ::bandShelfCoefficients(44100, 1000, -6, 1);
  const Dsp::Biquad& s = design[0];
  EXPECT_EQ(s.getA0(), c.a0);
  EXPECT_EQ(s.getA1(), c.a1 / c.a0);
  EXPECT_EQ(s.getA2(), c.a2 / c.a0);
  EXPECT_EQ(s.getB0(), c.b0 / c.a0);
  EXPECT_EQ(s.getB1(), c.b1 / c.a0);
  EXPECT_EQ(s.getB2(), c.b2 / c.a0);
  EXPECT_NEAR(magnitudeDb(design.response(1000.0 / 44100.0)), -5.9994, 5e-5);
}

TEST(RbjBandShelf, ZeroGainOrZeroFrequencyIsTheIdentity) {
  const struct {
    double frequency;
    double gain;
  } cases[] = {{1000, 0}, {20, 0}, {15000, 0}, {0, -6}, {0, 18}, {0, -40}};
  for (const auto& c : cases) {
    const Coefficients k = Dsp::RBJ::bandShelfCoefficients(44100, c.frequency, c.gain, 1.14);
    EXPECT_EQ(k.b0, k.a0) << c.frequency << " Hz " << c.gain << " dB";
    EXPECT_EQ(k.b1, k.a1);
    EXPECT_EQ(k.b2, k.a2);
  }
}

TEST(RbjShelves, GainAtZeroAndHalfTheSampleRate) {
  Dsp::RBJ::LowShelf low;
  low.setup(44100, 1000, 6, 1);
  Dsp::RBJ::HighShelf high;
  high.setup(44100, 1000, 6, 1);
  EXPECT_NEAR(magnitudeDb(low.response(0.0)), 6.0, 1e-9);
  EXPECT_NEAR(magnitudeDb(low.response(0.5)), 0.0, 1e-9);
  EXPECT_NEAR(magnitudeDb(high.response(0.0)), 0.0, 1e-9);
  EXPECT_NEAR(magnitudeDb(high.response(0.5)), 6.0, 1e-9);
}

TEST(RbjShelves, NegativeRadicandStaysFinite) {
  // Gain 24 dB with slope 2 makes the radicand -0.116; its magnitude is used.
  const Coefficients cases[] = {Dsp::RBJ::lowShelfCoefficients(44100, 1000, 24, 2),
                                Dsp::RBJ::highShelfCoefficients(44100, 1000, 24, 2)};
  for (const Coefficients& c : cases) {
    for (double v : {c.a0, c.a1, c.a2, c.b0, c.b1, c.b2}) EXPECT_TRUE(std::isfinite(v));
  }
  Dsp::RBJ::LowShelf low;
  low.setup(44100, 1000, 24, 2);
  EXPECT_NEAR(magnitudeDb(low.response(0.0)), 24.0, 1e-9);
}

TEST(RbjLibraryDesigns, ShapeAtTheCentre) {
  constexpr double kCentre = 2000.0 / 48000.0;
  Dsp::RBJ::BandPass2 bandPass;
  bandPass.setup(48000, 2000, 1);
  EXPECT_NEAR(std::abs(bandPass.response(kCentre)), 1.0, 1e-12);
  EXPECT_LT(std::abs(bandPass.response(0.0)), 1e-12);
  Dsp::RBJ::BandStop bandStop;
  bandStop.setup(48000, 2000, 1);
  EXPECT_LT(std::abs(bandStop.response(kCentre)), 1e-9);
  EXPECT_NEAR(std::abs(bandStop.response(0.0)), 1.0, 1e-12);
  Dsp::RBJ::AllPass allPass;
  allPass.setup(48000, 2000, 0.7);
  for (double f : {0.0, 0.01, kCentre, 0.3, 0.5}) EXPECT_NEAR(std::abs(allPass.response(f)), 1.0, 1e-12);
  EXPECT_NEAR(std::abs(std::arg(allPass.response(kCentre))), 3.141592653589793, 1e-9);
}

}  // namespace
