// Our real FFT against a direct double-precision DFT and against the complex
// transform of the backend, on noise, sines and impulses.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/fft.h"
#include "engine/real_fft.h"
#include "engine_test_support.h"

namespace {

// Three inputs for the transform comparisons: broadband noise, a mix of tones, and a single
// impulse.
enum class Signal { kNoise, kSines, kImpulse };

std::vector<float> MakeInput(int n, Signal signal) {
  // The noise is seeded with n + 3, so each size gets its own fixed sequence and every run sees
  // the same input; the values are built in double and stored as float, so every transform under
  // test reads identical samples.
  engine_test::Noise noise(static_cast<std::uint64_t>(n) + 3);
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double v = 0.0;
    switch (signal) {
      case Signal::kNoise: v = noise.Next(); break;
      // One on a bin, one between bins, over a little noise and an offset.
      case Signal::kSines:
        // The first term makes exactly 37 cycles over n samples and lands on bin 37. The second
        // makes 0.23 cycles per sample, independent of n, so it falls between bins (0.23 × 128 =
        // 29.44). The 0.05 offset puts energy into bin 0.
        v = 0.7 * std::sin(6.283185307179586 * 37.0 * i / n) + 0.2 * std::cos(6.283185307179586 * 0.23 * i) +
            0.01 * noise.Next() + 0.05;
        break;
      // A unit impulse at sample 5 has magnitude 1 in every bin, with a phase that turns with k.
      case Signal::kImpulse: v = i == 5 ? 1.0 : 0.0; break;
    }
    x[static_cast<std::size_t>(i)] = static_cast<float>(v);
  }
  return x;
}

// Bins 0..n/2 in double, angles reduced exactly modulo n.
std::vector<std::complex<double>> DirectDft(const std::vector<float>& x) {
  const std::size_t n = x.size();
  // One period of cosine and sine. Index j walks as i·k mod n in integers, so no angle grows past
  // 2π; for n 64, k 3, i 30, j is 90 − 64 = 26.
  std::vector<double> c(n), s(n);
  for (std::size_t j = 0; j < n; ++j) {
    c[j] = std::cos(6.283185307179586 * static_cast<double>(j) / static_cast<double>(n));
    s[j] = std::sin(6.283185307179586 * static_cast<double>(j) / static_cast<double>(n));
  }
  std::vector<std::complex<double>> out(n / 2 + 1);
  for (std::size_t k = 0; k <= n / 2; ++k) {
    double re = 0.0, im = 0.0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
      re += x[i] * c[j];
      im -= x[i] * s[j];
      j += k;
      if (j >= n) j -= n;
    }
    out[k] = {re, im};
  }
  return out;
}

struct Case {
  int n;
  Signal signal;
};

class RealFftTest : public ::testing::TestWithParam<Case> {};

TEST_P(RealFftTest, MatchesDirectDftAndTheComplexTransform) {
  const auto [n, signal] = GetParam();
  const std::vector<float> x = MakeInput(n, signal);
  const std::size_t bins = static_cast<std::size_t>(n / 2 + 1);

  tl::RealFft own;
  own.Prepare(n);
  // Every bin is pre-filled with (−1, −1), so a bin that Forward leaves unwritten shows up as a
  // large error.
  std::vector<std::complex<float>> ours(bins, {-1.0f, -1.0f});
  own.Forward(x.data(), ours.data());

  const std::vector<std::complex<double>> exact = DirectDft(x);
  tl::ForwardFft backend;
  backend.Prepare(n);
  // The backend's complex transform gets the same samples with zero imaginary parts; only its
  // first n/2 + 1 bins are compared.
  std::vector<std::complex<float>> complexIn(static_cast<std::size_t>(n)), complexOut(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) complexIn[static_cast<std::size_t>(i)] = {x[static_cast<std::size_t>(i)], 0.0f};
  backend.Forward(complexIn.data(), complexOut.data());

  // Both errors are the largest absolute bin difference, later divided by the largest exact
  // magnitude.
  double peak = 0.0, errExact = 0.0, errBackend = 0.0;
  for (std::size_t k = 0; k < bins; ++k) {
    const std::complex<double> o(ours[k].real(), ours[k].imag());
    const std::complex<double> b(complexOut[k].real(), complexOut[k].imag());
    peak = std::max(peak, std::abs(exact[k]));
    errExact = std::max(errExact, std::abs(o - exact[k]));
    errBackend = std::max(errBackend, std::abs(o - b));
  }
  // Keeps the relative errors from being taken against a near-zero peak.
  ASSERT_GT(peak, 0.5);
  EXPECT_LT(errExact / peak, 1e-6) << "n " << n;
  EXPECT_LT(errBackend / peak, 2e-6) << "n " << n;
  // Bins 0 and n/2 of a real input are real.
  EXPECT_EQ(ours[0].imag(), 0.0f);
  // bins − 1 is bin n/2.
  EXPECT_EQ(ours[bins - 1].imag(), 0.0f);
}

// The AVX2 passes against the four-lane passes every x86-64 runs.
TEST_P(RealFftTest, EightLanesGiveTheBitsOfFourLanes) {
  if (!tl::RealFft::SupportsEightLanes()) GTEST_SKIP() << "no AVX2 on this processor";
  const auto [n, signal] = GetParam();
  const std::vector<float> x = MakeInput(n, signal);
  const std::size_t bins = static_cast<std::size_t>(n / 2 + 1);
  std::vector<std::complex<float>> out[2];
  // Two fresh instances on the same input, one per lane width. memcmp demands identical bits, down
  // to the sign of zero.
  for (int wide = 0; wide < 2; ++wide) {
    tl::RealFft fft;
    fft.Prepare(n);
    fft.UseEightLanes(wide == 1);
    ASSERT_EQ(fft.UsesEightLanes(), wide == 1);
    out[wide].assign(bins, {-1.0f, -1.0f});
    fft.Forward(x.data(), out[wide].data());
  }
  EXPECT_EQ(std::memcmp(out[0].data(), out[1].data(), bins * sizeof(std::complex<float>)), 0) << "n " << n;
}

INSTANTIATE_TEST_SUITE_P(
    PowersOfTwo, RealFftTest,
    ::testing::Values(Case{64, Signal::kNoise}, Case{128, Signal::kSines}, Case{256, Signal::kNoise},
                      Case{512, Signal::kImpulse}, Case{1024, Signal::kSines}, Case{4096, Signal::kNoise}, Case{2048, Signal::kNoise},
                      Case{8192, Signal::kNoise}, Case{8192, Signal::kSines}, Case{8192, Signal::kImpulse},
                      Case{16384, Signal::kSines}));

TEST(RealFft, RefusesSizesItDoesNotTake) {
  // Sizes below 64, sizes that are not powers of two, and negative sizes are refused. Prepare must
  // throw for each of them, not only report it.
  for (int n : {0, 1, 2, 32, 63, 96, 8191, -8192}) {
    EXPECT_FALSE(tl::RealFft::Supports(n)) << n;
    tl::RealFft fft;
    EXPECT_THROW(fft.Prepare(n), std::invalid_argument) << n;
  }
  EXPECT_TRUE(tl::RealFft::Supports(64));
  EXPECT_TRUE(tl::RealFft::Supports(8192));
}

// The wrapper keeps the backend for sizes the real FFT does not take.
TEST(RealFft, WrapperFallsBackForOtherEvenSizes) {
  for (int n : {6, 32, 96}) {
    const std::vector<float> x = MakeInput(n, Signal::kSines);
    tl::ForwardFft fft;
    fft.Prepare(n);
    // At these sizes the wrapper must still offer ForwardReal; its result is checked only against
    // the exact DFT.
    ASSERT_TRUE(fft.HasRealTransform());
    std::vector<std::complex<float>> out(static_cast<std::size_t>(n / 2 + 1));
    fft.ForwardReal(x.data(), out.data());
    const std::vector<std::complex<double>> exact = DirectDft(x);
    double peak = 0.0, err = 0.0;
    for (std::size_t k = 0; k < out.size(); ++k) {
      peak = std::max(peak, std::abs(exact[k]));
      err = std::max(err, std::abs(std::complex<double>(out[k].real(), out[k].imag()) - exact[k]));
    }
    EXPECT_LT(err / peak, 1e-6) << n;
  }
}

}  // namespace
