// The arithmetic of single analysis steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <complex>
#include <stdexcept>
#include <cmath>
#include <vector>

#include "engine/analysis_steps.h"
#include "engine/fft.h"
#include "engine/magnitude_spectrum.h"
#include "engine/moving_average.h"
#include "engine/windowed_input.h"
#include "engine_test_support.h"

namespace {

// Feeds the same 8192 samples through the complex and the real transform and requires the real
// half spectrum to match within a millionth of the largest bin.
TEST(ForwardFft, RealAndComplexTransformsAgree) {
  const int n = 8192;
  tl::ForwardFft fft;
  fft.Prepare(n);
  ASSERT_TRUE(fft.HasRealTransform());
  engine_test::Noise noise(4);
  std::vector<float> real(n);
  std::vector<std::complex<float>> complexIn(n), complexOut(n), realOut(n / 2 + 1);
  for (int i = 0; i < n; ++i) {
    real[i] = static_cast<float>(0.5 * std::sin(0.3 * i) + 0.1 * noise.Next());
    complexIn[i] = {real[i], 0.0f};
  }
  fft.Forward(complexIn.data(), complexOut.data());
  fft.ForwardReal(real.data(), realOut.data());
  double peak = 0.0;
  double worst = 0.0;
  // Only bins 0 to n/2 are compared, the n/2 + 1 bins the real transform writes.
  for (int k = 0; k <= n / 2; ++k) {
    peak = std::max(peak, static_cast<double>(std::abs(complexOut[k])));
    worst = std::max(worst, static_cast<double>(std::abs(complexOut[k] - realOut[k])));
  }
  EXPECT_GT(peak, 1000.0);  // unnormalised: the sine's bin holds about n / 4
  EXPECT_LT(worst / peak, 1e-6);
  // Bin 0 of a constant is n times the constant.
  std::fill(real.begin(), real.end(), 0.25f);
  fft.ForwardReal(real.data(), realOut.data());
  // 0.25 times 8192 is 2048, and a constant puts nothing into bin 1.
  EXPECT_FLOAT_EQ(realOut[0].real(), 2048.0f);
  EXPECT_NEAR(std::abs(realOut[1]), 0.0, 1e-3);

  tl::ForwardFft odd;
  // An odd size still prepares, but without the real transform; a size of 0 throws.
  odd.Prepare(7);
  EXPECT_FALSE(odd.HasRealTransform());
  EXPECT_THROW(odd.Prepare(0), std::invalid_argument);
}

TEST(MovingAverage, SumsTheWindowInAscendingOrderAndDividesByCountPlusOne) {
  engine_test::Noise noise(8);
  for (int bins : {4096, 37, 5, 1}) {
    std::vector<float> in(static_cast<std::size_t>(bins));
    for (float& v : in) v = static_cast<float>(std::fabs(noise.Next()) * 0.3);
    // With h = averaging / 2 the reference sums bins j - h to j + h - 1, clipped to the edges, and
    // divides by averaging + 1: averaging 3 sums bins j - 1 and j and divides by 4, while 0 and 1
    // give h = 0, an empty sum, so every output must be 0.
    for (int averaging : {10, 3, 2, 50, 1, 0}) {
      for (const bool eightLanes : {false, true}) {
        // Filled with -1 so that a bin left unwritten fails the comparison.
        std::vector<float> out(in.size(), -1.0f);
        tl::MovingAverage(in.data(), bins, averaging, out.data(), eightLanes);
        const int h = averaging / 2;
        for (int j = 0; j < bins; ++j) {
          float sum = 0.0f;
          // Added in ascending order in float, because the result must match bit for bit.
          for (int k = std::max(j - h, 0); k < std::min(j + h, bins); ++k) sum += in[static_cast<std::size_t>(k)];
          ASSERT_EQ(out[static_cast<std::size_t>(j)], sum / static_cast<float>(averaging + 1))
              << "bins " << bins << " averaging " << averaging << " bin " << j << " eight lanes " << eightLanes;
        }
      }
    }
  }
  // Worked: averaging 10 sums bins j-5 .. j+4 and divides by 11.
  std::vector<float> ones(64, 1.0f), out(64);
  tl::MovingAverage(ones.data(), 64, 10, out.data());
  EXPECT_EQ(out[30], 10.0f / 11.0f);
  // At the edges the window is clipped: bin 0 sums bins 0 to 4, and bin 63 sums bins 58 to 63,
  // both still divided by 11.
  EXPECT_EQ(out[0], 5.0f / 11.0f);
  EXPECT_EQ(out[63], 6.0f / 11.0f);

  // The widest setting sums every bin; its divisor must not wrap around.
  tl::MovingAverage(ones.data(), 64, INT_MAX, out.data());
  // The expected divisor is INT_MAX + 1 = 2147483648, which is exact in float; the window covers
  // all 64 bins.
  EXPECT_EQ(out[0], 64.0f / 2147483648.0f);
}

// Bit for bit the single-precision root of the single-precision sum of
// squares, scaled in double, on both lane widths, for every count (whole
// registers and tails) and for values whose squares underflow or overflow.
TEST(MagnitudeSpectrum, SameBitsAsTheScalarFormula) {
  engine_test::Noise noise(12);
  std::vector<std::complex<float>> bins(4099);
  for (std::size_t k = 0; k < bins.size(); ++k) {
    const double e = std::pow(10.0, 12.0 * noise.Next());
    bins[k] = {static_cast<float>(noise.Next() * e), static_cast<float>(noise.Next() * e)};
  }
  // Edge values: a zero bin, squares that underflow to 0 in float, a square near 9e60 that
  // overflows to infinity, and a subnormal part.
  bins[0] = {0.0f, 0.0f};
  bins[1] = {1e-30f, -1e-25f};
  bins[2] = {3e30f, 1.0f};
  bins[3] = {-2.0f, 1e-45f};
  for (double scale : {4.0 / 8192.0, 0.3}) {
    for (int count : {0, 1, 3, 4, 5, 8, 9, 17, 4099}) {
      for (const bool eightLanes : {false, true}) {
        // One element longer than the largest count, preset to -7 so that a write past count
        // shows.
        std::vector<float> out(bins.size() + 1, -7.0f);
        tl::MagnitudeSpectrum(bins.data(), count, scale, out.data(), eightLanes);
        for (int k = 0; k < count; ++k) {
          const float re = bins[static_cast<std::size_t>(k)].real(), im = bins[static_cast<std::size_t>(k)].imag();
          // The reference squares and adds in float, takes the float root, widens to double,
          // scales, then rounds back to float once.
          const float expected = static_cast<float>(static_cast<double>(std::sqrt(re * re + im * im)) * scale);
          ASSERT_EQ(out[static_cast<std::size_t>(k)], expected)
              << "bin " << k << " count " << count << " eight lanes " << eightLanes;
        }
        EXPECT_EQ(out[static_cast<std::size_t>(count)], -7.0f) << "wrote past count " << count;
      }
    }
  }
}

// The product in double, rounded once to single, on both lane widths and
// for every length (whole registers and tails).
TEST(WindowToSingle, RoundsTheDoubleProductOnce) {
  engine_test::Noise noise(21);
  // 1031 is not a multiple of any register width, so the full-length run ends in a tail.
  std::vector<double> samples(1031), window(1031);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = noise.Next() * std::pow(10.0, 3.0 * noise.Next());
    window[i] = std::fabs(noise.Next());
  }
  samples[0] = 1.0 + 1e-12;  // rounds differently from a product taken in single
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{7},
                              std::size_t{1031}}) {
    for (const bool wide : {false, true}) {
      // Preset to -3 one element past n to catch overruns.
      std::vector<float> out(n + 1, -3.0f);
      tl::WindowToSingle(samples.data(), window.data(), n, out.data(), wide);
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(out[i], static_cast<float>(samples[i] * window[i])) << "sample " << i << " wide " << wide;
      EXPECT_EQ(out[n], -3.0f) << "wrote past " << n;
    }
  }
}

TEST(DetectionRange, LimitsToBins) {
  const struct {
    int lower, upper, fftSize, sampleRate, kLow, kHigh;
  } cases[] = {
      {50, 10000, 8192, 44100, 9, 1857},  // bins 9 to 1856, 48 Hz to 9991 Hz
      {50, 10000, 8192, 48000, 8, 1706},  // bins 8 to 1705
      {20, 10000, 8192, 44100, 3, 1857},
      {50, 20000, 8192, 32000, 12, 4096},  // above half the rate: clamped to N/2
      {5000, 100, 8192, 44100, 928, 18},   // crossed limits: empty
  };
  // Each limit becomes hz * fftSize / sampleRate, truncated: 50 * 8192 / 44100 = 9.29 gives 9, and
  // 10000 * 8192 / 48000 = 1706.7 gives 1706. kHigh is one past the last bin and is capped at
  // fftSize / 2, and crossed limits leave kLow above kHigh.
  for (const auto& c : cases) {
    const tl::DetectionRange r = tl::MakeDetectionRange(c.lower, c.upper, c.fftSize, c.sampleRate);
    EXPECT_EQ(r.kLow, c.kLow) << c.lower << ".." << c.upper << " at " << c.sampleRate;
    EXPECT_EQ(r.kHigh, c.kHigh) << c.lower << ".." << c.upper << " at " << c.sampleRate;
  }
}

TEST(ClaimedRange, SpanIsTruncatedAndInclusive) {
  const struct {
    int hz;
    double q;
    int low, high;
  } cases[] = {{1000, 8.0, 937, 1062}, {1000, 4.0, 875, 1125}, {1001, 6.6, 925, 1076}, {48, 12.0, 46, 50}};
  // The span is hz / (2 Q) on each side, truncated: 1000 at Q 8 gives 1000 ± 62.5, so 937 to 1062,
  // and 1001 at Q 6.6 gives ± 75.83, so 925 to 1076; both ends count as inside.
  for (const auto& c : cases) {
    const tl::ClaimedRange r = tl::MakeClaimedRange(c.hz, c.q);
    EXPECT_EQ(r.lowHz, c.low) << c.hz << " Q " << c.q;
    EXPECT_EQ(r.highHz, c.high) << c.hz << " Q " << c.q;
    EXPECT_TRUE(r.Contains(c.low));
    EXPECT_TRUE(r.Contains(c.high));
    EXPECT_FALSE(r.Contains(c.low - 1));
    EXPECT_FALSE(r.Contains(c.high + 1));
  }
  // A Q of 0 would make the span infinite: it saturates instead.
  const tl::ClaimedRange wide = tl::MakeClaimedRange(1000, 0.0);
  EXPECT_EQ(wide.lowHz, INT_MIN);
  EXPECT_EQ(wide.highHz, INT_MAX);
}

// The excess is the difference taken in double, or 0 when it falls below 0.01.
TEST(PeakExcess, ThresholdIsComparedInDouble) {
  EXPECT_EQ(tl::PeakExcess(0.01f, 0.0f), 0.0);  // 0.0099999998 < 0.01
  // 0.49f lies just above 0.49, so the difference is just under 0.01.
  EXPECT_EQ(tl::PeakExcess(0.5f, 0.49f), 0.0);
  EXPECT_EQ(tl::PeakExcess(0.2f, 0.3f), 0.0);
  EXPECT_EQ(tl::PeakExcess(0.0100001f, 0.0f), static_cast<double>(0.0100001f));
  EXPECT_EQ(tl::PeakExcess(0.75f, 0.25f), 0.5);
}

TEST(CutTarget, DecibelsOfTheRatioFlooredAt18) {
  // -20 log10(0.5) is 6.0206 dB.
  EXPECT_NEAR(tl::CutTarget(0.5), 6.020599913279624, 1e-12);
  EXPECT_EQ(tl::CutTarget(0.1), 18.0);  // 20 dB, floored
  EXPECT_EQ(tl::CutTarget(0.0), 18.0);  // a missing ratio
  EXPECT_EQ(tl::CutTarget(1.0), 0.0);
}

TEST(SortPeaks, LargestExcessFirst) {
  std::vector<tl::PeakCandidate> c = {{100, 0.2}, {200, 0.9}, {300, 0.05}, {400, 0.9}, {500, 0.4}};
  tl::SortPeaks(c.data(), c.data() + c.size());
  for (std::size_t i = 1; i < c.size(); ++i) EXPECT_GE(c[i - 1].excess, c[i].excess);
  EXPECT_EQ(c.back().freqHz, 300.0);
  // Equal excesses come out in either order.
  EXPECT_EQ(std::min(c[0].freqHz, c[1].freqHz), 200.0);
  EXPECT_EQ(std::max(c[0].freqHz, c[1].freqHz), 400.0);
}

// Entries are keyed by whole hertz: a second SetExcess on 12 keeps the size at 2 and overwrites
// entry 1 in place, while its cut ratio stays until SetCutRatio replaces it.
TEST(PeakTable, LaterBinWithTheSameKeyReplaces) {
  tl::PeakTable t;
  t.Reserve(8);
  t.SetExcess(10, 0.1);
  t.SetCutRatio(10, 0.5);
  t.SetExcess(12, 0.2);
  t.SetCutRatio(12, 0.4);
  t.SetExcess(12, 0.3);  // same whole hertz: excess replaced, ratio kept until replaced
  EXPECT_EQ(t.Size(), 2u);
  EXPECT_EQ(t[1].excess, 0.3);
  EXPECT_EQ(t.CutRatio(12), 0.4);
  t.SetCutRatio(12, 0.6);
  EXPECT_EQ(t.CutRatio(12), 0.6);
  t.SetExcess(15, 0.2);  // no ratio for this one
  // A key with no ratio and a key not in the table both read 0.
  EXPECT_EQ(t.CutRatio(15), 0.0);
  EXPECT_EQ(t.CutRatio(11), 0.0);
  EXPECT_EQ(t.CutRatio(10), 0.5);
  t.Clear();
  EXPECT_EQ(t.Size(), 0u);
}

TEST(TruncateToInt, SaturatesOutsideTheRange) {
  // Truncates toward zero, so -2.5 gives -2; values out of range saturate, and NaN gives INT_MIN.
  EXPECT_EQ(tl::TruncateToInt(937.9), 937);
  EXPECT_EQ(tl::TruncateToInt(-2.5), -2);
  EXPECT_EQ(tl::TruncateToInt(1e30), INT_MAX);
  EXPECT_EQ(tl::TruncateToInt(-1e30), INT_MIN);
  EXPECT_EQ(tl::TruncateToInt(NAN), INT_MIN);
}

}  // namespace
