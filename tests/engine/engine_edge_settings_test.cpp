// The engine at the edges of its legal settings and input: bands and pre-EQ
// bands at or near Nyquist, a channel that comes back after a rate change,
// non-finite input samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "engine_test_support.h"

namespace {

using engine_test::Sine;

constexpr int kBlock = 512;

// An engine and the input played through it, the same on both channels.
class Player {
 public:
  explicit Player(int sampleRate, int channels = 2) : rate(sampleRate) {
    engine.SetFftSize(8192);
    engine.SetSampleRate(rate);
    engine.SetChannels(channels);
    engine.SetGainReduction(1.0);
    engine.SetNumFilters(20);
  }

  // Plays seconds of the tones over quiet noise; keeps the last block's input
  // and output, and counts non-finite output samples.
  void Play(double seconds, const std::vector<Sine>& tones) {
    const long long end = time + static_cast<long long>(seconds * rate);
    while (time < end) Block(tones);
  }

  // One block, with the input sample at (channel, index) replaced by value.
  void PlayPoisoned(const std::vector<Sine>& tones, int channel, int index, double value) {
    Block(tones, channel, index, value);
  }

  void Block(const std::vector<Sine>& tones, int poisonChannel = -1, int poisonIndex = 0, double poison = 0.0) {
    for (int c = 0; c < 2; ++c) {
      in[c].resize(kBlock);
      engine_test::Noise noise(static_cast<std::uint64_t>(time));
      engine_test::Synthesize(in[c].data(), kBlock, time, rate, tones, &noise, 0.01);
      if (c == poisonChannel) in[c][static_cast<std::size_t>(poisonIndex)] = poison;
      out[c] = in[c];
    }
    double* io[] = {out[0].data(), out[1].data()};
    engine.Process(io, kBlock);
    time += kBlock;
    for (int c = 0; c < engine.GetChannels(); ++c)
      nonFinite += std::count_if(out[c].begin(), out[c].end(), [](double v) { return !std::isfinite(v); });
    for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) {
      const DynamicBand& band = engine.GetBand(i);
      if (band.IsActive()) highestActiveHz = std::max(highestActiveHz, band.filter.getFreq());
    }
  }

  void SetRate(int sampleRate) {
    rate = sampleRate;
    engine.SetSampleRate(sampleRate);
  }

  // Largest difference between the channels' output in the last block.
  double ChannelGap() const {
    double gap = 0.0;
    for (std::size_t i = 0; i < out[0].size(); ++i) gap = std::max(gap, std::fabs(out[0][i] - out[1][i]));
    return gap;
  }

  // Cut at hz over the last block, in dB (positive: quieter).
  double CutAt(double hz) const {
    return engine_test::Decibels(engine_test::AmplitudeAt(in[0].data(), kBlock, hz, rate) /
                                 engine_test::AmplitudeAt(out[0].data(), kBlock, hz, rate));
  }

  std::vector<double> EqCurve() {
    return engine.EqCurve(256, engine.MakeLogFrequencies(256, 20.0, 20000.0));
  }

  ResonanceSuppressor engine;
  int rate;
  long long time = 0;
  std::vector<double> in[2], out[2];
  std::ptrdiff_t nonFinite = 0;
  int highestActiveHz = 0;
};

bool AllFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A resonance in the top bins at low "Filters Q" gets a band whose bandwidth
// reaches past fs/2.
TEST(EngineEdgeSettings, ToneInTheTopBinsAtLowQStaysFinite) {
  const struct {
    int rate;
    double toneHz;
    double q;
  } cases[] = {{22050, 11020, 1}, {8000, 3998, 2}, {32000, 15995, 1}};
  for (const auto& c : cases) {
    Player p(c.rate);
    p.engine.SetFiltersQ(c.q);
    p.engine.SetUpperLimit(20000);
    p.Play(3.0, {{c.toneHz, 0.5}});
    EXPECT_EQ(p.nonFinite, 0) << c.rate << " Hz";
    EXPECT_GT(p.highestActiveHz, c.toneHz - 10) << c.rate << " Hz: the tone got a band";
  }
}

}  // namespace

// A pre-EQ band at fs/2 (or a few hertz below it at low Q) once made every
// weight NaN, and with them detection and the "eq" curve.
TEST(EngineEdgeSettings, PreEqBandAtHalfTheRateKeepsDetectionWorking) {
  Player plain(32000);
  plain.Play(2.0, {{1000.0, 0.5}});
  ASSERT_GT(plain.CutAt(1000.0), 3.0);
  for (const double hz : {16000.0, 15999.0, 15995.0}) {
    Player p(32000);
    p.engine.SetPreEqFreq(3, hz);
    p.Play(2.0, {{1000.0, 0.5}});
    EXPECT_NEAR(p.CutAt(1000.0), plain.CutAt(1000.0), 0.01) << hz;
    EXPECT_TRUE(AllFinite(p.engine.GetPreEqWeights())) << hz;
    EXPECT_TRUE(AllFinite(p.EqCurve())) << hz;
  }
}

// With a gain, a band that cannot be designed at fs/2 weights like the nearest
// band that can: both are the flat gain the design tends to there.
TEST(EngineEdgeSettings, PreEqBandAtHalfTheRateActsAsTheNearestFiniteDesign) {
  // At 32 kHz and Q 1 sinh overflows within about 9 Hz of fs/2.
  Player nearest(32000);
  nearest.engine.SetPreEqFreq(3, 15988.0);
  nearest.engine.SetPreEqGain(3, 6.0);
  const std::vector<double> expected = nearest.EqCurve();
  ASSERT_TRUE(AllFinite(expected));
  for (const double hz : {16000.0, 15999.0}) {
    Player p(32000);
    p.engine.SetPreEqFreq(3, hz);
    p.engine.SetPreEqGain(3, 6.0);
    const std::vector<double> curve = p.EqCurve();
    ASSERT_EQ(curve.size(), expected.size());
    for (std::size_t i = 0; i < curve.size(); ++i) EXPECT_NEAR(curve[i], expected[i], 1e-9) << hz << " Hz, point " << i;
    p.Play(0.1, {{1000.0, 0.5}});
    EXPECT_TRUE(AllFinite(p.engine.GetPreEqWeights())) << hz;
  }
}

// While mono, the right channel's filters miss the rebuild of a rate change;
// back in stereo they must run at the new rate and settings.
TEST(EngineEdgeSettings, ChannelBackAfterARateChangeRunsLikeTheOther) {
  Player p(44100);
  p.engine.SetChannels(1);
  const std::vector<Sine> tone = {{1998.0, 0.5}, {300.0, 0.2}};
  p.Play(1.0, tone);
  p.SetRate(48000);
  p.Play(1.0, tone);
  ASSERT_GT(p.highestActiveHz, 1990);
  p.engine.SetChannels(2);
  // Identical input channels: identical output once the glides that the
  // blocks start have run (30 ms), and from then on.
  const double blockSeconds = static_cast<double>(kBlock) / 48000;
  for (int block = 0; block < 100; ++block) {
    p.Play(blockSeconds, tone);
    if (block * kBlock >= 1440) {
      ASSERT_EQ(p.ChannelGap(), 0.0) << "block " << block;
    }
  }
  EXPECT_EQ(p.nonFinite, 0);
}

// Hosts and plug-ins upstream deliver the odd NaN or infinity. Only the block
// that holds it may give non-finite output; detection carries on.
TEST(EngineEdgeSettings, NonFiniteInputSampleSpoilsOnlyItsOwnBlock) {
  const struct {
    int channels;
    int channel;
    int index;
    double value;
  } cases[] = {{2, 0, 100, std::nan("")}, {2, 1, 0, INFINITY}, {2, 0, kBlock - 1, -INFINITY}, {1, 0, 7, std::nan("")}};
  const std::vector<Sine> tone = {{1000.0, 0.5}};
  for (const auto& c : cases) {
    Player p(44100, c.channels);
    p.Play(1.5, tone);
    const double cut = p.CutAt(1000.0);
    ASSERT_GT(cut, 3.0);
    ASSERT_EQ(p.nonFinite, 0);
    p.PlayPoisoned(tone, c.channel, c.index, c.value);
    p.nonFinite = 0;
    p.Play(1.0, tone);
    EXPECT_EQ(p.nonFinite, 0) << c.value << " in channel " << c.channel << " of " << c.channels;
    EXPECT_NEAR(p.CutAt(1000.0), cut, 1.0) << c.value << " in channel " << c.channel << " of " << c.channels;
    const std::vector<double> freqs = p.engine.MakeLogFrequencies(256, 20.0, 20000.0);
    EXPECT_TRUE(AllFinite(p.engine.RawCurve(256, freqs)));
    EXPECT_TRUE(AllFinite(p.engine.SmoothCurve(256, freqs)));
    EXPECT_TRUE(AllFinite(p.engine.FiltersCurve(256, freqs)));
  }
}
