/*
 * Checks the curves the engine hands to a display, each sampled at a list of frequencies and given
 * in dB: the raw and smoothed spectra, the combined response of the active dynamic bands, and the
 * combined pre-EQ response. The free helpers come first: run straightening, frequency-to-bin
 * rounding, log-spaced frequency lists and SpectrumCurve. Then the EngineCurves fixture feeds
 * sines in 512-sample blocks. Each curve is rebuilt from the engine's own magnitudes, bands or
 * pre-EQ bands and must match exactly. Some settings change with no block run, or only with a
 * zero-frame Process call, to show when they reach the curves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/band_response.h"
#include "engine/log_frequencies.h"
#include "engine/resonance_suppressor.h"
#include "engine/spectrum_curve.h"
#include "engine_test_support.h"

namespace {

// Centre of bin 186 for an 8192-point FFT at 44.1 kHz: 44100 / 8192 = 5.3833 Hz per bin, times
// 186, is about 1001.29 Hz, so the tone's energy stays in that one bin.
constexpr double kBin186Hz = 186.0 * 44100.0 / 8192.0;

// Feeds the values one by one through a single RunStraightener, which appends its finished points
// to out.
std::vector<double> Straighten(const std::vector<double>& values) {
  std::vector<double> out;
  tl::RunStraightener s;
  for (double v : values) s.Append(out, v);
  return out;
}

// In these cases, a run of three or more equal values that ends at a new value becomes a straight
// line. The line goes from the run's first point to that value, so -60 to -30 over three steps
// gives 10 dB per step. A pair stays, and a run at the end stays.
TEST(SpectrumCurve, RunStraightening) {
  const struct {
    std::vector<double> in, out;
  } cases[] = {
      {{-60, -60, -60, -30}, {-60, -50, -40, -30}},
      {{-60, -60, -30}, {-60, -60, -30}},
      {{-30, -60, -60, -60}, {-30, -60, -60, -60}},
      {{0.0, 0.0, -30}, {-10, -20, -30}},  // 0.0 before the first point joins the run
      {{-90, -80, -80, -80, -80, -40}, {-90, -80, -70, -60, -50, -40}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<double> got = Straighten(c.in);
    ASSERT_EQ(got.size(), c.out.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.out[i], 1e-12) << i;
  }
}

// Hz × 8192 / 44100 rounded to the nearest bin: 20 Hz gives 3.715, so bin 4. A huge frequency is
// clamped to the FFT size, and a negative one gives -1.
TEST(SpectrumCurve, FrequencyToBin) {
  EXPECT_EQ(tl::SpectrumBinFor(20.0, 8192, 44100), 4);  // 3.715
  EXPECT_EQ(tl::SpectrumBinFor(20000.0, 8192, 44100), 3715);
  EXPECT_EQ(tl::SpectrumBinFor(1e300, 8192, 44100), 8192);
  EXPECT_EQ(tl::SpectrumBinFor(-5.0, 8192, 44100), -1);
}

// Only bins 0 and 5 are non-zero. The 20 Hz point (bin 4) reads bins 0 to 4 and takes 0.5, about
// -6.02 dB. Bin 5 is never read.
TEST(SpectrumCurve, FirstPointTakesTheLargestOfBinsZeroToItsOwn) {
  std::vector<float> spectrum(4096, 0.0f);
  spectrum[0] = 0.5f;
  spectrum[5] = 0.25f;
  const std::vector<double> out = tl::SpectrumCurve(spectrum.data(), 4096, 8192, 44100, {20.0, 20.5});
  EXPECT_NEAR(out[0], 20.0 * std::log10(0.5), 1e-6);
  // 20.5 Hz is bin 4 again: bin 4 alone, which is 0.
  EXPECT_EQ(out[1], -120.0);
}

// Three decades over 255 steps is 85 steps per decade, so 200 Hz and 2000 Hz land exactly on
// indices 85 and 170.
TEST(LogFrequencies, DecadesFallOnTheirPoints) {
  const std::vector<double> f = tl::MakeLogFrequencies(256, 20.0, 20000.0);
  ASSERT_EQ(f.size(), 256u);
  const struct {
    std::size_t index;
    double hz;
  } cases[] = {{0, 20.0}, {85, 200.0}, {170, 2000.0}, {255, 20000.0}};
  for (const auto& c : cases) EXPECT_NEAR(f[c.index], c.hz, c.hz * 1e-9) << c.index;
  // Every neighbouring pair has the same ratio, 10^(1/85), about 1.02746.
  for (std::size_t i = 1; i < f.size(); ++i) EXPECT_NEAR(f[i] / f[i - 1], 1.02746, 1e-5);
  // A count of zero or less gives an empty list. A count of one gives only the start frequency.
  EXPECT_TRUE(tl::MakeLogFrequencies(0, 20, 20000).empty());
  EXPECT_TRUE(tl::MakeLogFrequencies(-4, 20, 20000).empty());
  const std::vector<double> one = tl::MakeLogFrequencies(1, 20, 20000);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0], 20.0, 1e-12);

  ResonanceSuppressor engine;
  EXPECT_EQ(engine.MakeLogFrequencies(256, 20.0, 20000.0), f);
}

// Settings shared by the engine tests: an 8192-point FFT, so the magnitude arrays hold 4096 bins,
// and 20 bands at Q 8.
class EngineCurves : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetFftSize(8192);
    engine.SetAveragingBins(10);
    engine.SetNumFilters(20);
    engine.SetFiltersQ(8.0);
    freqs = engine.MakeLogFrequencies(256, 20.0, 20000.0);
  }

  // Both channels get the same samples. time carries on across calls so the sines keep their phase
  // from block to block.
  void Run(int blocks, const std::vector<engine_test::Sine>& sines) {
    std::vector<double> l(512), r(512);
    for (int b = 0; b < blocks; ++b) {
      engine_test::Synthesize(l.data(), 512, time, 44100, sines);
      r = l;
      time += 512;
      double* buffers[] = {l.data(), r.data()};
      engine.Process(buffers, 512);
    }
  }

  ResonanceSuppressor engine;
  std::vector<double> freqs;
  long long time = 0;
};

// Before any block, the spectrum curves sit at the -120 dB floor. After silence, the band and
// pre-EQ curves are flat at 0 dB.
TEST_F(EngineCurves, SilenceGivesTheFloorAndFlatResponses) {
  for (const auto& curve : {engine.RawCurve(256, freqs), engine.SmoothCurve(256, freqs)}) {
    ASSERT_EQ(curve.size(), freqs.size());
    for (double v : curve) ASSERT_EQ(v, -120.0);
  }
  Run(4, {});
  for (double v : engine.RawCurve(256, freqs)) ASSERT_EQ(v, -120.0);
  for (double v : engine.FiltersCurve(256, freqs)) ASSERT_EQ(v, 0.0);
  for (double v : engine.EqCurve(256, freqs)) ASSERT_EQ(v, 0.0);
}

TEST_F(EngineCurves, EmptyListGivesEmptyCurves) {
  Run(20, {{kBin186Hz, 0.5}});
  EXPECT_TRUE(engine.RawCurve(0, {}).empty());
  EXPECT_TRUE(engine.SmoothCurve(0, {}).empty());
  EXPECT_TRUE(engine.FiltersCurve(0, {}).empty());
  EXPECT_TRUE(engine.EqCurve(0, {}).empty());
}

// The spectrum curves are SpectrumCurve applied to the engine's last magnitude and smoothed
// arrays, so the comparisons are exact.
TEST_F(EngineCurves, SpectrumCurvesShowTheLastAnalysis) {
  Run(20, {{kBin186Hz, 0.5}, {5000.0, 0.2}});
  const std::vector<double> raw = engine.RawCurve(256, freqs);
  const std::vector<double> smooth = engine.SmoothCurve(256, freqs);
  EXPECT_EQ(raw, tl::SpectrumCurve(engine.GetMagnitudes().data(), 4096, 8192, 44100, freqs));
  EXPECT_EQ(smooth, tl::SpectrumCurve(engine.GetSmoothed().data(), 4096, 8192, 44100, freqs));
  // The point nearest the sine shows its bin.
  const double peak = *std::max_element(raw.begin(), raw.end());
  EXPECT_NEAR(peak, 20.0 * std::log10(engine.GetMagnitudes()[186]), 1e-5);
}

// The 1001 Hz point reads up to bin 186 and finds the tone. 500 Hz and 200 Hz lie below the bin
// already read, so they read no bins and get the floor.
TEST_F(EngineCurves, FallingListReadsNothingBelowThePreviousBin) {
  Run(20, {{kBin186Hz, 0.5}});
  const std::vector<double> raw = engine.RawCurve(3, {1001.0, 500.0, 200.0});
  EXPECT_GT(raw[0], -20.0);
  EXPECT_EQ(raw[1], -120.0);
  EXPECT_EQ(raw[2], -120.0);
}

// The appended 1000.7 Hz is evaluated at 1000 Hz because the engine truncates frequencies for the
// band filters.
TEST_F(EngineCurves, FiltersCurveEqualsTheBandsOwnMagnitudes) {
  Run(30, {{kBin186Hz, 0.5}, {4000.0, 0.3}, {300.0, 0.4}});
  freqs.push_back(1000.7);  // evaluated at 1000 Hz
  const std::vector<double> curve = engine.FiltersCurve(256, freqs);
  int active = 0;
  for (int j = 0; j < 20; ++j) active += engine.GetBand(j).IsActive() ? 1 : 0;
  ASSERT_GE(active, 3);
  for (std::size_t i = 0; i < freqs.size(); ++i) {
    double product = 1.0;
    for (int j = 0; j < 20; ++j)
      if (engine.GetBand(j).IsActive()) product *= engine.GetBand(j).filter.magnitude(std::trunc(freqs[i]));
    // ln(x) × 8.685889638065037 equals 20·log10(x), since that factor is 20 / ln 10. Equality is
    // exact, so the curve must multiply magnitudes in this order and convert once.
    ASSERT_EQ(curve[i], std::log(product) * 8.685889638065037) << freqs[i];
  }
  EXPECT_LT(*std::min_element(curve.begin(), curve.end()), -3.0);
}

// After the count drops to 1, band 1 is still active, yet only band 0 may appear in the curve.
TEST_F(EngineCurves, FiltersCurveLeavesOutBandsBeyondTheFilterCount) {
  Run(30, {{kBin186Hz, 0.5}, {4000.0, 0.3}, {300.0, 0.4}});
  engine.SetNumFilters(1);
  // A zero-frame call applies the new filter count with no audio.
  engine.Process(nullptr, 0);
  ASSERT_TRUE(engine.GetBand(0).IsActive());
  ASSERT_TRUE(engine.GetBand(1).IsActive());
  const std::vector<double> curve = engine.FiltersCurve(256, freqs);
  for (std::size_t i = 0; i < freqs.size(); ++i)
    ASSERT_EQ(curve[i], std::log(engine.GetBand(0).filter.magnitude(std::trunc(freqs[i]))) * 8.685889638065037);
}

// With the transport stopped no block runs, yet the editor still changes
// "Filters Q" and "Number of filters": the curve must show them at once, as the
// bands will filter once audio resumes.
TEST_F(EngineCurves, FiltersCurveShowsFilterCountAndQWithoutABlock) {
  Run(30, {{kBin186Hz, 0.5}, {4000.0, 0.3}, {300.0, 0.4}});
  ASSERT_TRUE(engine.GetBand(0).IsActive());
  ASSERT_TRUE(engine.GetBand(1).IsActive());
  // The Q and count changes below reach the curve with no block run.
  const std::vector<double> playing = engine.FiltersCurve(256, freqs);

  engine.SetFiltersQ(2.0);
  const std::vector<double> wider = engine.FiltersCurve(256, freqs);
  EXPECT_NE(wider, playing);
  engine.SetNumFilters(1);
  const std::vector<double> stopped = engine.FiltersCurve(256, freqs);

  // Band 0 now holds Q 2, and the curve drawn while stopped must already equal what the bands
  // give.
  engine.Process(nullptr, 0);  // what the next block hands to the bands
  ASSERT_EQ(engine.GetBand(0).filter.getQ(), 2.0);
  const std::vector<double> resumed = engine.FiltersCurve(256, freqs);
  EXPECT_EQ(stopped, resumed);
  for (std::size_t i = 0; i < freqs.size(); ++i)
    ASSERT_EQ(stopped[i], std::log(engine.GetBand(0).filter.magnitude(std::trunc(freqs[i]))) * 8.685889638065037);
}

// With no block ever run, the curve is built from the pre-EQ settings alone. At the default rate
// it matches a standalone band-shelf response at 44.1 kHz.
TEST_F(EngineCurves, EqCurveShowsThePreEqBeforeAnyBlock) {
  ResonanceSuppressor idle;  // no block has ever run
  idle.SetPreEqFreq(1, 2000.0);
  idle.SetPreEqGain(1, 9.0);
  idle.SetPreEqQ(1, 2.0);
  const std::vector<double> curve = idle.EqCurve(256, freqs);
  tl::BandShelfResponse band;
  band.Setup(44100, 2000, 9.0, 2.0);
  for (std::size_t i = 0; i < freqs.size(); ++i)
    ASSERT_EQ(curve[i], std::log(band.Magnitude(freqs[i])) * 8.685889638065037) << freqs[i];
}

// Four pre-EQ bands with mixed gains, Q 0.5 to 3.5, one of them bypassed, at 48 kHz.
TEST_F(EngineCurves, EqCurveEqualsThePreEqBandsMagnitudes) {
  const double gains[] = {6.0, -4.5, 12.0, -18.0};
  const double hz[] = {120.7, 999.9, 3000.0, 12000.0};
  for (int j = 0; j < 4; ++j) {
    engine.SetPreEqGain(j, gains[j]);
    engine.SetPreEqFreq(j, hz[j]);
    engine.SetPreEqQ(j, 0.5 + j);
  }
  engine.SetPreEqBypass(2, true);
  engine.SetSampleRate(48000);
  // The zero-frame call hands the new rate and settings to the pre-EQ bands before the curve is
  // read.
  engine.Process(nullptr, 0);
  freqs.push_back(1000.7);  // not truncated
  const std::vector<double> curve = engine.EqCurve(256, freqs);
  for (std::size_t i = 0; i < freqs.size(); ++i) {
    double product = 1.0;
    // Each band's magnitude, bypassed band 2 included, enters the product as the band reports it.
    // Pre-EQ frequencies are used as given, not truncated.
    for (int j = 0; j < 4; ++j) product *= engine.GetPreEqBand(j).magnitude(freqs[i]);
    ASSERT_EQ(curve[i], std::log(product) * 8.685889638065037) << freqs[i];
  }

  // With every band bypassed the pre-EQ curve is 0 dB everywhere.
  for (int j = 0; j < 4; ++j) engine.SetPreEqBypass(j, true);
  for (double v : engine.EqCurve(256, freqs)) ASSERT_EQ(v, 0.0);
}

}  // namespace
