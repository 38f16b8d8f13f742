#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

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

// Near fs/2 the bandwidth term grows without bound and sinh overflows a few
// hertz below it. The set-up stays finite there, as the flat gain of A^2 that
// the designs beside it already are, and keeps every alpha that was finite.
TEST(RbjBandShelf, NearHalfTheSampleRateStaysFiniteAndKeepsEveryFiniteAlpha) {
  const double kOctaves[] = {2.142156429781392, 1.142156429781392, 1.0, 0.13251215537806119};  // Q 0.5, 1, -, 8
  int overflowed = 0;
  for (const double fs : {8000.0, 22050.0, 32000.0, 44100.0})
    for (const double bw : kOctaves)
      for (double f = fs / 2 - 60; f <= fs / 2 + 20; f += 0.5) {
        const std::string where = std::to_string(fs) + " Hz rate, " + std::to_string(f) + " Hz, BW " + std::to_string(bw);
        double sn = 0.0;
        double cs = 0.0;
        const double w0 = Dsp::RBJ::angle(fs, f);
        Dsp::fastSinCos(w0, &sn, &cs);
        const double specified = sn * std::sinh(bw * 0.34657359027997264 * w0 / sn);
        const Dsp::RBJ::BandShelfTerms t = Dsp::RBJ::bandShelfTerms(fs, f, bw, Dsp::fastSinCos);
        for (const double gain : {-18.0, 18.0}) {
          const Coefficients c = Dsp::RBJ::bandShelfCoefficients(fs, f, gain, bw);
          for (double v : {c.a0, c.a1, c.a2, c.b0, c.b1, c.b2}) ASSERT_TRUE(std::isfinite(v)) << where;
        }
        if (std::isfinite(specified)) {
          EXPECT_EQ(t.alpha, specified) << where;
          continue;
        }
        ++overflowed;
        Dsp::RBJ::BandShelf design;
        design.setup(fs, f, -12, bw);
        for (double at : {0.05, 0.25, 0.45})
          EXPECT_NEAR(magnitudeDb(design.response(at)), -12.0, 1e-9) << where << " at " << at << " fs";
      }
  EXPECT_GT(overflowed, 100);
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

// The shelves' slope term reaches neither the gain at 0 Hz nor at fs/2 (it
// cancels in both sums), so its arithmetic is pinned by coefficients worked
// out independently in double precision from the cookbook formulas with the
// approximate sine, cosine and roots. The third case has a negative radicand.
TEST(RbjShelves, WorkedCoefficientsWithFastArithmetic) {
  const struct {
    double sampleRate, frequency, gain, slope;
    Coefficients low, high;
  } cases[] = {
      {44100, 1000, 6, 1,
       {3.0759801013377235, -5.6015959888442293, 2.5658674390357321, 3.1912156270202603, -5.5815655626661957,
        2.4706623395312293},
       {2.2592076502097767, -3.9514458103532117, 1.7490949879077853, 4.3449373796520394, -7.9124646440506972,
        3.6243840921630079}},
      {48000, 3000, -9, 0.5,
       {1.8525940817340609, -2.1411176413954065, 0.59125798712160837, 1.5487610655376667, -2.2387777410031071,
        0.79743090371030223},
       {2.6000662999364126, -3.758469067279365, 1.3387302053239598, 1.1035201618148696, -1.2753827238213671,
        0.35218999998750533}},
      {44100, 1000, 24, 2,
       {8.0326268812363573, -15.824038889926832, 7.8316635602197024, 8.4815930534322721, -15.525192615668105,
        7.6815436622825217},
       {2.1304798508502434, -3.8997520677869444, 1.9295165298335877, 31.978463598009689, -62.996633491972744,
        31.178414206859944}},
  };
  // A few ulps: the library's pow may round differently on another machine.
  auto near = [](double actual, double expected) { return std::fabs(actual - expected) <= 1e-13 * std::fabs(expected); };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.gain) + " dB, slope " + std::to_string(c.slope));
    const Coefficients low = Dsp::RBJ::lowShelfCoefficients(c.sampleRate, c.frequency, c.gain, c.slope);
    const Coefficients high = Dsp::RBJ::highShelfCoefficients(c.sampleRate, c.frequency, c.gain, c.slope);
    const double pairs[][2] = {{low.a0, c.low.a0},   {low.a1, c.low.a1},   {low.a2, c.low.a2},
                               {low.b0, c.low.b0},   {low.b1, c.low.b1},   {low.b2, c.low.b2},
                               {high.a0, c.high.a0}, {high.a1, c.high.a1}, {high.a2, c.high.a2},
                               {high.b0, c.high.b0}, {high.b1, c.high.b1}, {high.b2, c.high.b2}};
    for (const auto& p : pairs) EXPECT_PRED2(near, p[0], p[1]);
  }
}

// BandPass2 and BandStop share one alpha, formed like the band shelf's with
// the library's sine; the two responses add up to 1 at every frequency.
TEST(RbjLibraryDesigns, BandPassAndBandStopShareTheBandShelfBandwidthTerm) {
  const struct {
    double sampleRate, frequency, bandWidth;
  } cases[] = {{48000, 2000, 1}, {44100, 60, 0.13251215537806119}, {44100, 15000, 2.142156429781392},
               {96000, 30000, 0.36877708171354784}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frequency) + " Hz");
    const double alpha =
        Dsp::RBJ::bandShelfTerms(c.sampleRate, c.frequency, c.bandWidth, Dsp::RBJ::librarySinCos).alpha;
    Dsp::RBJ::BandPass2 bandPass;
    bandPass.setup(c.sampleRate, c.frequency, c.bandWidth);
    Dsp::RBJ::BandStop bandStop;
    bandStop.setup(c.sampleRate, c.frequency, c.bandWidth);
    EXPECT_EQ(bandStop[0].getA0(), 1.0 + alpha);
    EXPECT_EQ(bandPass[0].getB0(), alpha / (1.0 + alpha));
    for (double x : {0.0, 0.003, c.frequency / c.sampleRate, 0.2, 0.4999}) {
      const std::complex<double> sum = bandPass.response(x) + bandStop.response(x);
      // Narrow low bands put the denominator near 0 close to DC.
      EXPECT_NEAR(sum.real(), 1.0, 1e-9) << x;
      EXPECT_NEAR(sum.imag(), 0.0, 1e-9) << x;
    }
  }
}

// The same double, the same order of operations: (BW x ln(2)/2 x w0) / sn.
TEST(RbjLibraryDesigns, BandPassBandwidthTermIsBitForBitTheBandShelfOne) {
  int mismatches = 0;
  for (double bandWidth : {0.13251215537806119, 0.36877708171354784, 1.142156429781392, 2.142156429781392}) {
    for (double f = 20.0; f < 20000.0; f *= 1.037) {
      const double alpha = Dsp::RBJ::bandShelfTerms(44100, f, bandWidth, Dsp::RBJ::librarySinCos).alpha;
      Dsp::RBJ::BandPass2 bandPass;
      bandPass.setup(44100, f, bandWidth);
      if (bandPass[0].getA0() != 1.0 + alpha) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Far below fs/2 the band-pass's -3 dB points lie BW octaves apart around the
// centre (the sine in the bandwidth term undoes the warping to first order).
TEST(RbjLibraryDesigns, BandPassHalfPowerPointsAreTheBandwidthApart) {
  constexpr double kFs = 44100.0;
  constexpr double kCentre = 100.0;
  for (double bandWidth : {0.13251215537806119, 0.3, 1.0}) {
    Dsp::RBJ::BandPass2 bandPass;
    bandPass.setup(kFs, kCentre, bandWidth);
    auto halfPower = [&](double below, double above) {
      // |H|^2 - 1/2 changes sign once between below and above.
      const bool risingAbove = std::norm(bandPass.response(above / kFs)) > 0.5;
      for (int i = 0; i < 200; ++i) {
        const double middle = 0.5 * (below + above);
        ((std::norm(bandPass.response(middle / kFs)) > 0.5) == risingAbove ? above : below) = middle;
      }
      return 0.5 * (below + above);
    };
    const double lower = halfPower(1.0, kCentre);
    const double upper = halfPower(kCentre, kFs / 4);
    // The warping left over is below 3e-6 of the bandwidth here; leaving out
    // the w0 / sn factor would add 3.4e-5 of it.
    EXPECT_NEAR(std::log2(upper / lower), bandWidth, 1e-5 * bandWidth) << bandWidth;
    EXPECT_NEAR(std::sqrt(lower * upper), kCentre, 1e-3);
  }
}

// The all-pass is 1 - 2 x the band-pass of the same alpha; here alpha is
// sn / (2Q), matched by the band-pass bandwidth that gives sinh(t) = 1 / (2Q).
TEST(RbjLibraryDesigns, AllPassIsOneMinusTwiceTheMatchingBandPass) {
  constexpr double kFs = 48000.0;
  for (double q : {0.5, 0.7, 4.0}) {
    for (double f : {100.0, 2000.0, 17000.0}) {
      const double w0 = f * 6.283185307179586 / kFs;
      const double bandWidth = std::asinh(1.0 / (2.0 * q)) * std::sin(w0) / (0.34657359027997264 * w0);
      Dsp::RBJ::AllPass allPass;
      allPass.setup(kFs, f, q);
      Dsp::RBJ::BandPass2 bandPass;
      bandPass.setup(kFs, f, bandWidth);
      for (double x : {0.0, 0.001, f / kFs, 0.25, 0.49}) {
        const std::complex<double> expected = 1.0 - 2.0 * bandPass.response(x);
        EXPECT_NEAR(std::abs(allPass.response(x) - expected), 0.0, 1e-10) << q << " " << f << " " << x;
      }
    }
  }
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
