/*
 * Checks the Butterworth designs against their analog prototypes. Response arguments are fractions
 * of the sample rate, so 0 is DC and 0.5 is fs/2. The tests cover: half power at the cutoff of a
 * 4th-order low-pass and high-pass; the closed-form |H|^2 and the section counts for every order
 * up to kMaxOrder; the gain of the shelves and band designs at DC, at fs/2 and at the centre;
 * poles that stay inside the unit circle; and how orderFromParam turns a parameter value into an
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>

#include "engine/dsp/butterworth.h"

namespace {

using namespace Dsp::Butterworth;

constexpr double kPi = 3.141592653589793;
constexpr double kFs = 48000.0;

double magnitudeDb(std::complex<double> h) { return 20.0 * std::log10(std::abs(h)); }
// The bilinear transform's prewarped frequency. Example: 12000 Hz at 48000 Hz gives tan(pi/4) = 1.
double warped(double f) { return std::tan(kPi * f / kFs); }

// Largest pole radius over all sections.
template <class C>
double largestPoleRadius(const C& cascade) {
  double largest = 0.0;
  for (int i = 0; i < cascade.getNumSections(); ++i) {
    const double a1 = cascade[i].getA1();
    const double a2 = cascade[i].getA2();
    // Each section's poles are the roots of z^2 + a1 z + a2. The complex square root also covers a
    // negative discriminant: a1 = 0 and a2 = 0.25 give roots +-0.5i, radius 0.5.
    const std::complex<double> root = std::sqrt(std::complex<double>(a1 * a1 - 4.0 * a2, 0.0));
    largest = std::max({largest, std::abs((-a1 + root) / 2.0), std::abs((-a1 - root) / 2.0)});
  }
  return largest;
}

TEST(Butterworth, PassFiltersAreThreeDecibelsDownAtTheCutoff) {
  for (double cutoff : {50.0, 1000.0, 12000.0}) {
    LowPass low;
    low.setup(4, kFs, cutoff);
    HighPass high;
    high.setup(4, kFs, cutoff);
    // -3.0103 dB is 10 log10(1/2). At the cutoff W = 1, so |H|^2 = 1 / (1 + 1) for every order.
    EXPECT_NEAR(magnitudeDb(low.response(cutoff / kFs)), -3.0103, 1e-4) << cutoff;
    EXPECT_NEAR(magnitudeDb(high.response(cutoff / kFs)), -3.0103, 1e-4) << cutoff;
    EXPECT_NEAR(std::abs(low.response(0.0)), 1.0, 1e-12);
    EXPECT_NEAR(std::abs(high.response(0.5)), 1.0, 1e-12);
    EXPECT_LT(std::abs(low.response(0.5)), 1e-9);
    EXPECT_LT(std::abs(high.response(0.0)), 1e-9);
  }
}

// Each design against the closed form of its magnitude: the prototype's
// |H|^2 = 1 / (1 + W^2N) or (W^2N + g^2) / (W^2N + 1) at the prewarped and
// transformed frequency W.

TEST(Butterworth, MagnitudeFollowsTheClosedFormForEveryOrder) {
  const double fc = 2000.0;
  const double width = 1500.0;
  // -9 dB as a linear amplitude, about 0.355. The shelf form squares it, because it compares
  // |H|^2.
  const double gain = std::pow(10.0, -9.0 / 20.0);
  const double w0 = warped(fc);
  // The band is measured on the warped scale, between the edges at 1250 and 2750 Hz.
  const double band = warped(fc + width / 2) - warped(fc - width / 2);
  auto lowPassW = [&](double f) { return warped(f) / w0; };
  // The low-pass to band-pass transform: it is 0 at the warped centre, where the band-pass form
  // gives 1 and the band shelf gives g^2.
  auto bandW = [&](double f) { return (warped(f) * warped(f) - w0 * w0) / (warped(f) * band); };
  auto pass = [](double w, int n) { return 1.0 / (1.0 + std::pow(w * w, n)); };
  // At w = 0 this is g^2, and as w grows it tends to 1. The low shelf therefore has its gain below
  // the cutoff, and the high shelf, fed 1/W, above it.
  auto shelf = [&](double w, int n) { return (std::pow(w * w, n) + gain * gain) / (std::pow(w * w, n) + 1.0); };

  for (int order = 1; order <= kMaxOrder; ++order) {
    LowPass lp;
    lp.setup(order, kFs, fc);
    HighPass hp;
    hp.setup(order, kFs, fc);
    BandPass bp;
    bp.setup(order, kFs, fc, width);
    LowShelf ls;
    ls.setup(order, kFs, fc, -9);
    HighShelf hs;
    hs.setup(order, kFs, fc, -9);
    BandShelf bs;
    bs.setup(order, kFs, fc, width, -9);
    // The low and high designs use one section per two orders (order 5 gives 3). The band designs
    // double the order, so they use one section per order.
    const int halfSections = (order + 1) / 2;
    EXPECT_EQ(lp.getNumSections(), halfSections);
    EXPECT_EQ(hp.getNumSections(), halfSections);
    EXPECT_EQ(ls.getNumSections(), halfSections);
    EXPECT_EQ(hs.getNumSections(), halfSections);
    EXPECT_EQ(bp.getNumSections(), order);
    EXPECT_EQ(bs.getNumSections(), order);
    // f grows 9 percent per step from 20 Hz up to fs/2. std::norm gives |H|^2, the quantity the
    // closed forms describe.
    for (double f = 20.0; f < kFs / 2; f *= 1.09) {
      const double x = f / kFs;
      SCOPED_TRACE("order " + std::to_string(order) + " at " + std::to_string(f) + " Hz");
      EXPECT_NEAR(std::norm(lp.response(x)), pass(lowPassW(f), order), 1e-9);
      EXPECT_NEAR(std::norm(hp.response(x)), pass(1.0 / lowPassW(f), order), 1e-9);
      EXPECT_NEAR(std::norm(bp.response(x)), pass(bandW(f), order), 1e-9);
      EXPECT_NEAR(std::norm(ls.response(x)), shelf(lowPassW(f), order), 1e-9);
      EXPECT_NEAR(std::norm(hs.response(x)), shelf(1.0 / lowPassW(f), order), 1e-9);
      EXPECT_NEAR(std::norm(bs.response(x)), shelf(bandW(f), order), 1e-9);
    }
  }
}

TEST(Butterworth, ShelfAndBandGainsAtTheirReferencePoints) {
  const struct {
    int order;
    double gain;
  } cases[] = {{1, 6}, {2, -12}, {4, -6}, {5, 18}, {8, -24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + " / " + std::to_string(c.gain) + " dB");
    LowShelf ls;
    ls.setup(c.order, kFs, 500, c.gain);
    HighShelf hs;
    hs.setup(c.order, kFs, 500, c.gain);
    BandShelf bs;
    bs.setup(c.order, kFs, 3000, 800, c.gain);
    BandPass bp;
    bp.setup(c.order, kFs, 3000, 800);
    EXPECT_NEAR(magnitudeDb(ls.response(0.0)), c.gain, 1e-9);
    EXPECT_NEAR(magnitudeDb(ls.response(0.5)), 0.0, 1e-9);
    EXPECT_NEAR(magnitudeDb(hs.response(0.0)), 0.0, 1e-9);
    EXPECT_NEAR(magnitudeDb(hs.response(0.5)), c.gain, 1e-9);
    // The band shelf reaches the full gain at its 3000 Hz centre and stays at 0 dB at both ends,
    // while the band-pass has unit gain at that centre.
    EXPECT_NEAR(magnitudeDb(bs.response(3000 / kFs)), c.gain, 1e-9);
    EXPECT_NEAR(magnitudeDb(bs.response(0.0)), 0.0, 1e-9);
    EXPECT_NEAR(magnitudeDb(bs.response(0.5)), 0.0, 1e-9);
    EXPECT_NEAR(magnitudeDb(bp.response(3000 / kFs)), 0.0, 1e-9);
  }
}

TEST(Butterworth, PolesInsideTheUnitCircle) {
  for (int order = 1; order <= kMaxOrder; ++order) {
    for (double f : {5.0, 100.0, 1000.0, 10000.0, 23000.0}) {
      SCOPED_TRACE("order " + std::to_string(order) + " at " + std::to_string(f) + " Hz");
      LowPass lp;
      lp.setup(order, kFs, f);
      HighPass hp;
      hp.setup(order, kFs, f);
      BandPass bp;
      bp.setup(order, kFs, f, f * 0.707);
      LowShelf ls;
      ls.setup(order, kFs, f, -18);
      HighShelf hs;
      hs.setup(order, kFs, f, 12);
      BandShelf bs;
      bs.setup(order, kFs, f, f * 0.707, -18);
      // A largest pole radius below 1 means every section is stable for each order and frequency
      // tried.
      EXPECT_LT(largestPoleRadius(lp), 1.0);
      EXPECT_LT(largestPoleRadius(hp), 1.0);
      EXPECT_LT(largestPoleRadius(bp), 1.0);
      EXPECT_LT(largestPoleRadius(ls), 1.0);
      EXPECT_LT(largestPoleRadius(hs), 1.0);
      EXPECT_LT(largestPoleRadius(bs), 1.0);
    }
  }
}

TEST(Butterworth, OrderFromParameter) {
  const struct {
    double value;
    int order;
  } cases[] = {{4.9, 4}, {4.0, 4}, {1.0, 1}, {8.0, 8}, {8.7, 8}, {0.5, 1}, {-3, 1}, {100, 8}, {NAN, 1}};
  for (const auto& c : cases) EXPECT_EQ(orderFromParam(c.value), c.order) << c.value;
}

}  // namespace
