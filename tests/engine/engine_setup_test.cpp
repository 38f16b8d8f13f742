/*
 * Checks the suppressor's state after construction and how each setter reaches its dynamic bands
 * and pre-EQ bands. Most settings are copied into the bands only at the next Process call, which a
 * zero-frame call with null buffers is enough to trigger. The sample rate instead takes effect in
 * the setter itself. The file also pins worked values of the band envelope coefficient, the
 * analysis window, the refused FFT sizes and the clamping of the channel count.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/analysis_window.h"
#include "engine/dynamic_band.h"
#include "engine/resonance_suppressor.h"

namespace {

// Applies the settings set so far without feeding audio.
void ApplySettings(ResonanceSuppressor& engine) { engine.Process(nullptr, 0); }

class EngineSetup : public ::testing::Test {
 protected:
  // Each test starts at FFT size 8192; at the default 44100 Hz, one bin spans about 5.38 Hz.
  void SetUp() override { engine.SetFftSize(8192); }
  ResonanceSuppressor engine;
};

TEST_F(EngineSetup, DefaultsAfterConstruction) {
  EXPECT_EQ(engine.GetFftSize(), 8192);
  EXPECT_EQ(engine.GetAveragingBins(), 2);
  EXPECT_EQ(engine.GetNumFilters(), 10);
  EXPECT_EQ(engine.GetFiltersQ(), 4.0);
  EXPECT_EQ(engine.GetAttack(), 100);
  EXPECT_EQ(engine.GetRelease(), 1000);
  EXPECT_EQ(engine.GetLowerLimit(), 50);
  EXPECT_EQ(engine.GetUpperLimit(), 10000);
  EXPECT_EQ(engine.GetGainReduction(), 0.5);
  EXPECT_EQ(engine.GetSampleRate(), 44100);
  EXPECT_EQ(engine.GetChannels(), 2);
  EXPECT_EQ(engine.GetBlockSize(), 512);
  // The pre-EQ weights start marked dirty, before any audio is processed.
  EXPECT_TRUE(engine.IsPreEqDirty());
  for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) {
    const DynamicBand& band = engine.GetBand(i);
    EXPECT_EQ(band.filter.getFreq(), 1000);
    EXPECT_EQ(band.filter.getQ(), 4.0);
    EXPECT_TRUE(band.filter.isEnabled());
    EXPECT_EQ(band.reduction, 1.0);  // the engine's 0.5 is not copied in
    EXPECT_EQ(band.level, 0.0);
    // 44100 / 512 = 86.13, truncated to 86 blocks per second.
    EXPECT_EQ(band.blocksPerSecond, 86);
    // The same values as Coefficient(86, 100) and Coefficient(86, 1000) in the worked-values test.
    EXPECT_NEAR(band.attackCoef, 0.4479, 5e-5);
    EXPECT_NEAR(band.releaseCoef, 0.9228, 5e-5);
  }
  for (int j = 0; j < ResonanceSuppressor::kNumPreEqBands; ++j) {
    const eqBand& band = engine.GetPreEqBand(j);
    EXPECT_EQ(band.getChannels(), 1);
    EXPECT_TRUE(band.isEnabled());
    EXPECT_EQ(band.getFreq(), 1000);
    EXPECT_EQ(band.magnitude(1000.0), 1.0);  // 0 dB
  }
  // One weight per bin of half the FFT (8192 / 2); all stay at 1 until an analysis weighs in the
  // pre-EQ.
  ASSERT_EQ(engine.GetPreEqWeights().size(), 4096u);
  for (double w : engine.GetPreEqWeights()) ASSERT_EQ(w, 1.0);
}

TEST(DynamicBandCoefficient, WorkedValues) {
  const struct {
    int blocksPerSecond;
    int ms;
    double coefficient;
    double tolerance;
  } cases[] = {
      {86, 100, 0.4479, 5e-5},  {86, 1000, 0.9228, 5e-5}, {86, 10, 0.000325, 5e-7},
      {86, 5000, 0.9841, 5e-5}, {93, 100, 0.4758, 5e-5},  {93, 1000, 0.9284, 5e-5},
      {0, 100, 0.0, 0.0},  // a block longer than a second: the envelope jumps
  };
  // Longer times give coefficients nearer 1. At 93 blocks per second each coefficient sits a
  // little higher than at 86 for the same time.
  for (const auto& c : cases)
    EXPECT_NEAR(DynamicBand::Coefficient(c.blocksPerSecond, c.ms), c.coefficient, c.tolerance)
        << c.blocksPerSecond << " " << c.ms;
}

TEST_F(EngineSetup, SampleRateChangeRefreshesTimingAndMarksTheWeights) {
  // Applies the defaults first, so what follows is a rate change on an engine that is already set
  // up.
  engine.Process(nullptr, 0);
  // Unlike the setters tested below, the rate change shows in the bands right away, without
  // another Process call.
  engine.SetSampleRate(48000);
  EXPECT_EQ(engine.GetSampleRate(), 48000);
  EXPECT_TRUE(engine.IsPreEqDirty());
  for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) {
    const DynamicBand& band = engine.GetBand(i);
    // 48000 / 512 = 93.75, truncated to 93.
    EXPECT_EQ(band.blocksPerSecond, 93);
    EXPECT_NEAR(band.attackCoef, 0.4758, 5e-5);
    EXPECT_NEAR(band.releaseCoef, 0.9284, 5e-5);
    EXPECT_EQ(band.filter.getSampleRate(), 48000);
    EXPECT_EQ(band.filter.getQ(), 4.0);
  }
  for (int j = 0; j < ResonanceSuppressor::kNumPreEqBands; ++j)
    EXPECT_EQ(engine.GetPreEqBand(j).getSampleRate(), 48000);
}

TEST_F(EngineSetup, SettersTakeEffectAtTheNextBlock) {
  engine.SetAttack(10);
  engine.SetRelease(5000);
  engine.SetFiltersQ(8.0);
  engine.SetGainReduction(0.25);
  EXPECT_EQ(engine.GetAttack(), 10);
  // Before the next block, the band still holds the coefficient for the default 100 ms attack.
  EXPECT_NEAR(engine.GetBand(0).attackCoef, 0.4479, 5e-5);  // not yet
  ApplySettings(engine);
  for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) {
    const DynamicBand& band = engine.GetBand(i);
    EXPECT_NEAR(band.attackCoef, 0.000325, 5e-7);
    EXPECT_NEAR(band.releaseCoef, 0.9841, 5e-5);
    EXPECT_EQ(band.filter.getQ(), 8.0);
    // Only when the settings are applied does the band take the engine's gain reduction; at
    // construction it held 1.0.
    EXPECT_EQ(band.reduction, 0.25);
  }
  EXPECT_EQ(engine.GetBlockSize(), 512);  // a zero-frame call keeps the block length
}

TEST_F(EngineSetup, PreEqSettersReachTheAnalysisBands) {
  engine.SetPreEqFreq(0, 999.9);
  engine.SetPreEqGain(1, 6.0);
  engine.SetPreEqQ(2, 2.0);
  engine.SetPreEqBypass(3, true);
  // The frequency is kept as an integer, so 999.9 truncates to 999.
  EXPECT_EQ(engine.GetPreEqFreq(0), 999);
  ApplySettings(engine);
  EXPECT_EQ(engine.GetPreEqBand(0).getFreq(), 999);
  EXPECT_EQ(engine.GetPreEqBand(1).getGain(), 6.0);
  // A 6 dB gain gives 10^(6/20) ≈ 1.9953 at the band's 1000 Hz centre.
  EXPECT_NEAR(engine.GetPreEqBand(1).magnitude(1000.0), 1.9953, 1e-3);
  EXPECT_EQ(engine.GetPreEqBand(2).getQ(), 2.0);
  EXPECT_FALSE(engine.GetPreEqBand(3).isEnabled());
  // A zero-frame call leaves the weights dirty; only a block with audio clears the flag.
  EXPECT_TRUE(engine.IsPreEqDirty());
}

TEST_F(EngineSetup, BypassedPreEqBandIsUnityAndLeavesTheWeights) {
  std::vector<double> silence(512, 0.0);
  double* buffers[] = {silence.data(), silence.data()};
  engine.SetPreEqGain(0, 12.0);
  // One buffer serves both channel pointers; 512 frames of silence are enough to recompute the
  // weights and clear the flag.
  engine.Process(buffers, 512);  // analyses: weights with the boost
  EXPECT_FALSE(engine.IsPreEqDirty());
  // 186 × 44100 / 8192 ≈ 1001.3 Hz. The 12 dB boost is about 3.98 in magnitude, hence the test
  // against 3.9.
  const int bin = 186;  // 1001 Hz
  EXPECT_GT(engine.GetPreEqWeights()[bin], 3.9);

  engine.SetPreEqBypass(0, true);
  engine.Process(buffers, 512);
  for (double hz : {20.0, 1000.0, 20000.0}) EXPECT_EQ(engine.GetPreEqBand(0).magnitude(hz), 1.0);
  // After one more block the bypassed band no longer counts, and the weight is back at exactly 1.
  EXPECT_EQ(engine.GetPreEqWeights()[bin], 1.0);
}

TEST(EngineFftSize, WindowValues) {
  const std::vector<double> w = tl::MakeAnalysisWindow(8192);
  EXPECT_NEAR(w[0], 5.9969e-05, 5e-10);
  EXPECT_NEAR(w[8191], 5.9969e-05, 5e-10);  // symmetric up to the single-precision terms
  EXPECT_NEAR(w[4095], 0.99999987, 5e-9);
  EXPECT_NEAR(w[4096], 0.99999987, 5e-9);

  ResonanceSuppressor engine;
  engine.SetFftSize(8192);
  // The engine's window must equal the standalone one bit for bit, and the magnitude buffer holds
  // 8192 / 2 values.
  EXPECT_EQ(engine.GetWindow(), w);
  EXPECT_EQ(engine.GetMagnitudes().size(), 4096u);
}

TEST(EngineFftSize, TooSmallIsAnError) {
  ResonanceSuppressor engine;
  EXPECT_THROW(engine.SetFftSize(1), std::invalid_argument);
  EXPECT_THROW(engine.SetFftSize(0), std::invalid_argument);
}

TEST(EngineChannels, CountIsKeptWithinTheBandsReach) {
  ResonanceSuppressor engine;
  const struct {
    int asked;
    int kept;
  } cases[] = {{1, 1}, {2, 2}, {0, 1}, {3, 2}};
  for (const auto& c : cases) {
    engine.SetChannels(c.asked);
    EXPECT_EQ(engine.GetChannels(), c.kept);
    // The bands' filters follow the kept count, not the asked one.
    EXPECT_EQ(engine.GetBand(49).filter.getChannels(), c.kept);
  }
}

}  // namespace
