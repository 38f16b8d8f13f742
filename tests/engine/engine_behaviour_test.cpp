// The engine end to end: analysis, band assignment, envelopes and filtering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "engine_test_support.h"

namespace {

using engine_test::Sine;

constexpr double kRate = 44100.0;
// Placing the test sine on the centre of bin 186 puts its peak in that bin.
constexpr double kBin186Hz = 186.0 * 44100.0 / 8192.0;  // 1001.34 Hz, whole hertz 1001

class EngineBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetFftSize(8192);
    engine.SetSampleRate(44100);
    engine.SetAveragingBins(10);
    engine.SetNumFilters(20);
    engine.SetFiltersQ(8.0);
    // A reduction of 1.0 makes each filter's cut equal to its band's level.
    engine.SetGainReduction(1.0);
  }

  // One block of n frames of the signal on both channels; keeps the input.
  void Block(int n, const std::vector<Sine>& sines, double noiseLevel = 0.0) {
    for (int c = 0; c < 2; ++c) {
      in[c].resize(static_cast<std::size_t>(n));
      engine_test::Synthesize(in[c].data(), n, time, kRate, sines, &noise, noiseLevel);
      // The engine works on out in place, so in keeps the unprocessed input for comparison.
      out[c] = in[c];
    }
    time += n;
    double* buffers[] = {out[0].data(), out[1].data()};
    engine.Process(buffers, n);
  }

  int CountActive() const {
    int n = 0;
    for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) n += engine.GetBand(i).IsActive() ? 1 : 0;
    return n;
  }

  std::vector<double> Levels() const {
    std::vector<double> levels;
    for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) levels.push_back(engine.GetBand(i).level);
    return levels;
  }

  // Applies pending settings without audio.
  void Apply() { engine.Process(nullptr, 0); }

  ResonanceSuppressor engine;
  engine_test::Noise noise{3};
  long long time = 0;
  std::vector<double> in[2], out[2];
};

TEST_F(EngineBehaviour, SmoothingSumsTheBinsBelowEachPlusOneAndDividesByBinsPlusOne) {
  // With flat pre-EQ bands the weighted magnitudes equal the plain ones.
  for (int averaging : {10, 3, 2, 50, 0}) {
    engine.SetAveragingBins(averaging);
    // Noise at 0.3 next to the two sines leaves few exact zeros, so a wrong window or divisor
    // shows in almost every bin.
    Block(512, {{kBin186Hz, 0.5}, {3000.0, 0.2}}, 0.3);
    const std::vector<float>& m = engine.GetMagnitudes();
    const std::vector<float>& smoothed = engine.GetSmoothed();
    const int bins = static_cast<int>(m.size());
    const int h = averaging / 2;
    for (int j = 0; j < bins; ++j) {
      float sum = 0.0f;
      for (int k = std::max(j - h, 0); k < std::min(j + h, bins); ++k) sum += m[static_cast<std::size_t>(k)];
      // The same reference as in the MovingAverage test, applied to the engine's own magnitudes
      // and required bit for bit.
      ASSERT_EQ(smoothed[static_cast<std::size_t>(j)], sum / static_cast<float>(averaging + 1))
          << "bin " << j << " averaging " << averaging;
    }
  }
}

TEST_F(EngineBehaviour, SilenceFindsNothing) {
  for (int b = 0; b < 20; ++b) Block(512, {});
  EXPECT_EQ(engine.GetPeaks().Size(), 0u);
  EXPECT_EQ(CountActive(), 0);
  EXPECT_EQ(out[0], in[0]);
  for (float m : engine.GetMagnitudes()) ASSERT_EQ(m, 0.0f);
}

TEST_F(EngineBehaviour, SilencePassesUnchangedOnceBandsRelease) {
  for (int b = 0; b < 40; ++b) Block(512, {{kBin186Hz, 0.5}});
  ASSERT_GT(CountActive(), 0);
  int blocks = 0;
  while (CountActive() > 0 && blocks++ < 500) Block(512, {});
  ASSERT_EQ(CountActive(), 0);
  Block(512, {});
  for (double v : out[0]) ASSERT_EQ(v, 0.0);
  Block(512, {}, 0.01);
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[1], in[1]);
}

TEST_F(EngineBehaviour, SineOverNoiseIsCutByLevelTimesReduction) {
  engine.SetGainReduction(0.5);
  std::vector<double> inTail, outTail;
  for (int b = 0; b < 120; ++b) {
    Block(512, {{kBin186Hz, 0.5}}, 0.05);
    // The last eight blocks, 4096 samples, form the measured tail.
    if (b >= 112) {
      inTail.insert(inTail.end(), in[0].begin(), in[0].end());
      outTail.insert(outTail.end(), out[0].begin(), out[0].end());
    }
  }
  int cutting = -1;
  for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) {
    if (!engine.GetBand(i).IsActive()) continue;
    EXPECT_EQ(cutting, -1) << "one band for one resonance";
    cutting = i;
  }
  ASSERT_GE(cutting, 0);
  const DynamicBand& band = engine.GetBand(cutting);
  EXPECT_EQ(band.filter.getFreq(), 1001);
  EXPECT_GT(band.level, 6.0);
  // Exact equality: the gain is the level times the reduction, negated.
  EXPECT_EQ(band.filter.getGain(), -band.level * 0.5);

  const int n = static_cast<int>(inTail.size());
  const double before = engine_test::AmplitudeAt(inTail.data(), n, kBin186Hz, kRate);
  const double after = engine_test::AmplitudeAt(outTail.data(), n, kBin186Hz, kRate);
  // The measured drop at 1001.34 Hz between the input and output tails must equal the set gain
  // within 0.3 dB; that gain is more than 3 dB deep because the level exceeds 6.
  EXPECT_NEAR(engine_test::Decibels(after / before), -band.level * 0.5, 0.3);
}

TEST_F(EngineBehaviour, EnvelopesFollowAttackAndReleaseCoefficients) {
  // Blocks of 512: one analysis per block, as the coefficients assume. Once
  // the FIFO is full of the sine, its bin is the largest peak every time.
  for (int b = 0; b < 20; ++b) Block(512, {{kBin186Hz, 0.5}});
  int k = -1;
  for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i)
    if (engine.GetBand(i).IsActive() && engine.GetBand(i).filter.getFreq() == 1001) k = i;
  ASSERT_GE(k, 0);
  for (int b = 0; b < 10; ++b) {
    const double before = engine.GetBand(k).level;
    Block(512, {{kBin186Hz, 0.5}});
    const DynamicBand& band = engine.GetBand(k);
    ASSERT_EQ(band.filter.getFreq(), 1001);
    const double target = tl::CutTarget(engine.GetPeaks().CutRatio(1001));
    // Attack applies when the target is above the previous level, release otherwise; each
    // 512-sample block gives one such step.
    const double c = target > before ? band.attackCoef : band.releaseCoef;
    ASSERT_EQ(band.level, (1.0 - c) * target + c * before) << b;
  }
  EXPECT_GT(engine.GetBand(k).level, 10.0);

  // Once the sine has left the FIFO every band releases toward 0.
  for (int b = 0; b < 17; ++b) Block(512, {});
  for (int b = 0; b < 5; ++b) {
    const std::vector<double> before = Levels();
    Block(512, {});
    EXPECT_EQ(engine.GetPeaks().Size(), 0u);
    for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i)
      ASSERT_EQ(engine.GetBand(i).level, engine.GetBand(i).releaseCoef * before[static_cast<std::size_t>(i)]);
  }
  // Release only scales the level, so after five steps it is still above 0.
  EXPECT_GT(engine.GetBand(k).level, 0.0);
}

TEST_F(EngineBehaviour, NoAssignmentWhileTheCapIsReached) {
  engine.SetNumFilters(2);
  // Three sines on the centres of bins 100, 300 and 900, one more than the cap of two.
  const std::vector<Sine> sines = {{100 * kRate / 8192, 0.5}, {300 * kRate / 8192, 0.4}, {900 * kRate / 8192, 0.3}};
  int capped = 0;
  for (int b = 0; b < 60; ++b) {
    const std::vector<double> before = Levels();
    const int activeBefore = CountActive();
    Block(512, sines);
    ASSERT_LE(CountActive(), 2);
    if (activeBefore < 2) continue;
    ++capped;
    // Once two bands were active before a block, no band gets a new target, not even one already
    // on its peak: every level only releases.
    for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i)
      ASSERT_EQ(engine.GetBand(i).level, engine.GetBand(i).releaseCoef * before[static_cast<std::size_t>(i)]);
  }
  EXPECT_GT(capped, 0);
}

// Builds a table from {hz, excess, cutRatio, hasCutRatio}; without hasCutRatio the entry has no
// ratio, which reads as 0.
tl::PeakTable Peaks(std::initializer_list<tl::PeakTable::Entry> entries) {
  tl::PeakTable t;
  t.Reserve(entries.size());
  for (const auto& e : entries) {
    t.SetExcess(e.hz, e.excess);
    if (e.hasCutRatio) t.SetCutRatio(e.hz, e.cutRatio);
  }
  return t;
}

TEST_F(EngineBehaviour, BandStaysOnItsPeakAcrossAnalyses) {
  // Apply lets the settings from SetUp take effect before bands are assigned directly.
  Apply();
  const tl::PeakTable peaks = Peaks({{1001, 1.0, 0.1, true}});
  for (int a = 0; a < 20; ++a) {
    // The same single peak at every analysis: band 0 holds 1001, and its level climbs toward
    // CutTarget(0.1), which is 18.
    engine.AssignBands(peaks);
    EXPECT_EQ(engine.GetBand(0).filter.getFreq(), 1001);
    for (int i = 1; i < ResonanceSuppressor::kNumBands; ++i) ASSERT_EQ(engine.GetBand(i).level, 0.0);
  }
  EXPECT_NEAR(engine.GetBand(0).level, 18.0, 1e-3);
  EXPECT_EQ(engine.FindBand(1001), 0);
}

TEST_F(EngineBehaviour, PeaksOnTheEdgeOfAClaimedRangeAreSkipped) {
  const tl::PeakTable peaks = Peaks({{925, 0.3, 0.1, true}, {1001, 1.0, 0.1, true}, {1076, 0.5, 0.1, true}});
  engine.SetFiltersQ(6.6);  // 1001 claims 925..1076
  Apply();
  // 925 and 1076 sit on the inclusive ends of that range and get no band; only 1001 takes band 0.
  engine.AssignBands(peaks);
  EXPECT_GT(engine.GetBand(0).level, 0.0);
  for (int i = 1; i < ResonanceSuppressor::kNumBands; ++i) EXPECT_EQ(engine.GetBand(i).level, 0.0) << i;

  ResonanceSuppressor wider;
  wider.SetFftSize(8192);
  wider.SetFiltersQ(6.7);  // 1001 claims 926..1075
  wider.Process(nullptr, 0);
  wider.AssignBands(peaks);
  EXPECT_EQ(wider.GetBand(0).filter.getFreq(), 1001);
  // Now 925 and 1076 lie just outside the range, so they take bands 1 and 2 in order of excess,
  // 1076's 0.5 ahead of 925's 0.3.
  EXPECT_EQ(wider.GetBand(1).filter.getFreq(), 1076);
  EXPECT_EQ(wider.GetBand(2).filter.getFreq(), 925);
}

TEST_F(EngineBehaviour, MissingCutRatioGivesTheFullDepth) {
  Apply();
  engine.AssignBands(Peaks({{2000, 0.5, 0.0, false}}));
  const DynamicBand& band = engine.GetBand(0);
  // No ratio gives CutTarget(0) = 18 dB, approached by one attack step from a level of 0.
  EXPECT_EQ(band.level, (1.0 - band.attackCoef) * 18.0);
}

TEST_F(EngineBehaviour, BandBelowHalfADecibelIsRetunedAgainInTheSameAnalysis) {
  Apply();
  // A ratio of 0.99 targets about 0.087 dB, so one attack step leaves band 0 below half a decibel
  // on 1001, and the same analysis moves it to 3000.
  engine.AssignBands(Peaks({{1001, 1.0, 0.99, true}, {3000, 0.5, 0.99, true}}));
  const DynamicBand& band = engine.GetBand(0);
  EXPECT_EQ(band.filter.getFreq(), 3000);
  // The retune keeps the envelope that the first candidate left.
  const double target = tl::CutTarget(0.99);
  const double first = (1.0 - band.attackCoef) * target + band.attackCoef * 0.0;
  EXPECT_EQ(band.level, (1.0 - band.attackCoef) * target + band.attackCoef * first);
  EXPECT_EQ(engine.GetBand(1).level, 0.0);
}

// A candidate that fills the last free place ends the assignment: the later
// ones get no band, not even a free one.
TEST_F(EngineBehaviour, CapReachedWithinAnAnalysisStopsTheLaterCandidates) {
  engine.SetNumFilters(1);
  Apply();
  engine.AssignBands(Peaks({{1001, 1.0, 0.1, true}, {3000, 0.5, 0.1, true}}));
  EXPECT_EQ(engine.GetBand(0).filter.getFreq(), 1001);
  EXPECT_TRUE(engine.GetBand(0).IsActive());
  EXPECT_EQ(engine.GetBand(1).level, 0.0);
  EXPECT_EQ(engine.FindBand(3000), -1);
}

TEST_F(EngineBehaviour, FastGlideStaysWithinANanoOfTheLiteralPath) {
  ResonanceSuppressor literal;
  literal.SetFftSize(8192);
  literal.SetSampleRate(44100);
  literal.SetAveragingBins(10);
  literal.SetNumFilters(20);
  literal.SetFiltersQ(8.0);
  literal.SetGainReduction(1.0);
  // A second engine, set up the same way but on the literal glide path, gets the same input in
  // every block.
  literal.SetGlidePath(Dsp::GlidePath::Literal);
  const std::vector<Sine> sines = {{kBin186Hz, 0.5}, {3000.0, 0.3}, {250.0, 0.4}};
  double worst = 0.0;
  for (int b = 0; b < 200; ++b) {
    Block(512, sines, 0.05);
    std::vector<double> l = in[0], r = in[1];
    double* buffers[] = {l.data(), r.data()};
    literal.Process(buffers, 512);
    for (std::size_t i = 0; i < l.size(); ++i) worst = std::max(worst, std::fabs(l[i] - out[0][i]));
  }
  EXPECT_GT(CountActive(), 2);
  EXPECT_LT(worst, 1e-9);
}

TEST_F(EngineBehaviour, HundredSampleBlocksAnalyseEveryThirdBlock) {
  // Counts after each 100-sample block: the analysis in the third block resets the count to 0, so
  // the pattern repeats every three blocks.
  const int expected[] = {100, 200, 0, 100, 200, 0, 100};
  for (int count : expected) {
    Block(100, {{kBin186Hz, 0.5}});
    EXPECT_EQ(engine.GetSamplesSinceAnalysis(), count);
  }
}

TEST_F(EngineBehaviour, MonoLeavesTheSecondChannelUntouched) {
  engine.SetChannels(1);
  for (int b = 0; b < 40; ++b) {
    Block(512, {{kBin186Hz, 0.5}});
    // The second channel stays bitwise equal to its input in every block, while channel 0 is cut.
    ASSERT_EQ(out[1], in[1]);
  }
  EXPECT_GT(CountActive(), 0);
  EXPECT_NE(out[0], in[0]);
}

TEST_F(EngineBehaviour, BlockLongerThanTheFifoKeepsItsNewestSamples) {
  ResonanceSuppressor tail;
  tail.SetFftSize(8192);
  tail.SetAveragingBins(10);
  const int n = 20000;
  // One 20000-frame block; only its last 8192 samples can reach the analysis.
  Block(n, {{kBin186Hz, 0.5}}, 0.1);
  std::vector<double> newest[2];
  for (int c = 0; c < 2; ++c) newest[c].assign(in[c].end() - 8192, in[c].end());
  double* buffers[] = {newest[0].data(), newest[1].data()};
  // A fresh engine fed just those samples must give the same magnitudes, while the first engine
  // records the whole block length.
  tail.Process(buffers, 8192);
  EXPECT_EQ(engine.GetMagnitudes(), tail.GetMagnitudes());
  EXPECT_EQ(engine.GetBlockSize(), n);
}

TEST_F(EngineBehaviour, ZeroFramesKeepBlockLengthAndCoefficients) {
  Block(100, {{kBin186Hz, 0.5}});
  const double attack = engine.GetBand(7).attackCoef;
  double* buffers[] = {out[0].data(), out[1].data()};
  // An empty block with real buffers must not become the new block length and must leave the
  // coefficients and the sample count alone.
  engine.Process(buffers, 0);
  EXPECT_EQ(engine.GetBlockSize(), 100);
  EXPECT_EQ(engine.GetBand(7).attackCoef, attack);
  EXPECT_EQ(engine.GetSamplesSinceAnalysis(), 100);
}

TEST_F(EngineBehaviour, UpperLimitAboveHalfTheRateStopsAtTheLastBin) {
  engine.SetSampleRate(32000);
  // Half of 32000 is 16000, so 20000 is clamped to bin 4096 = 8192 / 2, and a 15 kHz sine below
  // that is still found.
  engine.SetUpperLimit(20000);
  for (int b = 0; b < 20; ++b) Block(512, {{15000.0, 0.5}}, 0.1);
  EXPECT_EQ(engine.GetDetectionRange().kHigh, 4096);
  EXPECT_GT(CountActive(), 0);
}

TEST_F(EngineBehaviour, LimitChangeRecomputesThePreEqWeights) {
  engine.SetLowerLimit(500);
  engine.SetPreEqFreq(0, 100.0);
  engine.SetPreEqGain(0, 12.0);
  Block(512, {});
  // Bin 19 is 102.3 Hz, below the lower limit of 500, so the +12 dB pre-EQ at 100 Hz leaves its
  // weight at 1.0.
  const int bin = 19;  // 102 Hz
  EXPECT_EQ(engine.GetPreEqWeights()[bin], 1.0);
  EXPECT_FALSE(engine.IsPreEqDirty());
  engine.SetLowerLimit(50);
  Apply();
  // Changing the limit marks the weights dirty on Apply, and the next block recomputes them; 12 dB
  // is about 3.98 times.
  EXPECT_TRUE(engine.IsPreEqDirty());
  Block(512, {});
  EXPECT_GT(engine.GetPreEqWeights()[bin], 3.0);
}

}  // namespace
