// Attack and release take the time set, whatever block length the host
// uses. The envelopes move once per analysis, and an analysis waits for 256
// new samples, so short blocks are gathered into one update interval; the
// coefficients must follow that interval, not the block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "engine_test_support.h"
#include "resonant_noise.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFifo = 8192;
constexpr int kAttackMs = 100;
constexpr int kReleaseMs = 1000;
constexpr int kToneBin = 186;
constexpr double kToneHz = kToneBin * 44100.0 / 8192.0;  // on a bin: its peak holds still
constexpr int kToneWholeHz = 1001;

// Samples between two updates when every block holds `block` samples.
int SteadyInterval(int block) { return block * ((256 + block - 1) / block); }

// One engine fed with a tone or silence in blocks of one length.
class EnvelopeTiming : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    engine.SetFftSize(kFifo);
    engine.SetSampleRate(kRate);
    engine.SetChannels(1);
    engine.SetAttack(kAttackMs);
    engine.SetRelease(kReleaseMs);
  }

  // One block; true when it ran an analysis (and so moved the envelopes).
  bool Block(bool tone) {
    const int n = GetParam();
    buffer.resize(static_cast<std::size_t>(n));
    engine_test::Synthesize(buffer.data(), n, time, kRate, tone ? tones : silence);
    time += n;
    double* channels[] = {buffer.data()};
    engine.Process(channels, n);
    return engine.GetSamplesSinceAnalysis() == 0;
  }

  ResonanceSuppressor engine;
  const std::vector<engine_test::Sine> tones = {{kToneHz, 0.5}};
  const std::vector<engine_test::Sine> silence;
  std::vector<double> buffer;
  long long time = 0;
};

// A band that starts at rest on a steady target has covered all but -60 dB
// of the way after the attack time; on silence, it falls by 60 dB in the
// release time. Updates come once per interval, so the point is met to
// within one.
TEST_P(EnvelopeTiming, SixtyDecibelPointsFallOnTheSetTimes) {
  const int interval = SteadyInterval(GetParam());
  const DynamicBand& band = engine.GetBand(0);

  // No band may take the tone before the FIFO is full of it.
  engine.SetNumFilters(0);
  bool analysed = false;
  while (time < 2 * kFifo || !analysed) analysed = Block(true);
  engine.SetNumFilters(2);  // with one, the band would free itself at every other update

  const long long attackStart = time;
  long long attackReached = -1;
  while (time - attackStart < 3LL * kRate * kAttackMs / 1000) {
    if (!Block(true)) continue;
    ASSERT_EQ(band.filter.getFreq(), kToneWholeHz);
    // The target wavers in its last digits with the tone's phase; the
    // tolerances below only keep an exact hit from counting as a miss.
    const double target = tl::CutTarget(engine.GetPeaks().CutRatio(kToneWholeHz));
    if (attackReached < 0 && target - band.envelope <= 0.001 * target * (1.0 + 1e-6))
      attackReached = time - attackStart;
  }
  EXPECT_NEAR(static_cast<double>(attackReached), kRate * kAttackMs / 1000.0, interval);

  // Once the FIFO holds only silence the target is 0 at every update.
  const long long toneEnd = time;
  while (!Block(false) || time - toneEnd < kFifo) {
  }
  const long long releaseStart = time;
  const double from = band.envelope;
  ASSERT_GT(from, 1.0);
  long long releaseReached = -1;
  while (time - releaseStart < 2LL * kRate * kReleaseMs / 1000) {
    if (Block(false) && releaseReached < 0 && band.envelope <= 0.001 * from * (1.0 + 1e-9))
      releaseReached = time - releaseStart;
  }
  EXPECT_NEAR(static_cast<double>(releaseReached), kRate * kReleaseMs / 1000.0, interval);

  // The formula as ever, with updates per second in place of blocks.
  EXPECT_EQ(band.blocksPerSecond, kRate / interval);
  EXPECT_EQ(band.attackCoef, DynamicBand::Coefficient(kRate / interval, kAttackMs));
  EXPECT_EQ(band.releaseCoef, DynamicBand::Coefficient(kRate / interval, kReleaseMs));
  // Blocks that run an analysis each keep the coefficients they always had.
  if (GetParam() >= 256) {
    EXPECT_EQ(band.attackCoef, DynamicBand::Coefficient(kRate / GetParam(), kAttackMs));
    EXPECT_EQ(band.releaseCoef, DynamicBand::Coefficient(kRate / GetParam(), kReleaseMs));
  }
}

INSTANTIATE_TEST_SUITE_P(BlockLengths, EnvelopeTiming, testing::Values(32, 64, 100, 128, 200, 256, 512, 4096),
                         [](const testing::TestParamInfo<int>& p) { return "Block" + std::to_string(p.param); });

// Hosts that change the block length between calls. Silence, so every band
// releases toward 0 at each analysis: the last update shows which interval
// timed it.
struct RaggedCase {
  const char* name;
  std::vector<int> blocks;  // the last one runs an analysis
  int interval;             // samples the coefficients of that analysis cover
};

const RaggedCase kRaggedCases[] = {
    // Counted from the first sample the engine took.
    {"FirstAnalysis", {100, 100, 100}, 300},
    {"ShortBlocksAddUp", {512, 100, 60, 96}, 256},
    {"ShortBlocksOvershoot", {512, 200, 200}, 400},
    {"ZeroFrameCallsAddNothing", {512, 100, 0, 0, 156}, 256},
    // The first update after a switch to short blocks is already timed by them.
    {"LongThenShort", {1024, 64, 64, 64, 64}, 256},
    // A block of 256 samples or more runs its own analysis and is timed by its
    // length alone, as when every block is that long; what shorter blocks
    // left before it (under 256 samples) does not count.
    {"LongBlockAfterARemainder", {512, 100, 1024}, 1024},
    {"LongBlocksOfChangingLength", {512, 300, 2048}, 2048},
};

void PrintTo(const RaggedCase& c, std::ostream* os) { *os << c.name; }

class RaggedBlocks : public testing::TestWithParam<RaggedCase> {};

TEST_P(RaggedBlocks, UpdateUsesTheIntervalThatJustEnded) {
  const RaggedCase& c = GetParam();
  ResonanceSuppressor engine;
  engine.SetFftSize(kFifo);
  engine.SetSampleRate(kRate);
  engine.Process(nullptr, 0);
  // A band with something to release.
  tl::PeakTable peak;
  peak.Reserve(1);
  peak.SetExcess(kToneWholeHz, 1.0);
  peak.SetCutRatio(kToneWholeHz, 0.1);
  for (int a = 0; a < 5; ++a) engine.AssignBands(peak);
  const DynamicBand& band = engine.GetBand(0);
  ASSERT_GT(band.envelope, 10.0);

  std::vector<double> silence[2];
  double before = 0.0;
  for (std::size_t b = 0; b < c.blocks.size(); ++b) {
    for (auto& channel : silence) channel.assign(4096, 0.0);
    double* channels[] = {silence[0].data(), silence[1].data()};
    before = band.envelope;
    engine.Process(channels, c.blocks[b]);
    const bool last = b + 1 == c.blocks.size();
    ASSERT_EQ(engine.GetSamplesSinceAnalysis() == 0, last || c.blocks[b] >= 256) << "block " << b;
  }
  EXPECT_EQ(band.blockSize, c.interval);
  EXPECT_EQ(band.blocksPerSecond, kRate / c.interval);
  EXPECT_EQ(band.envelope, DynamicBand::Coefficient(kRate / c.interval, kReleaseMs) * before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaggedBlocks, testing::ValuesIn(kRaggedCases),
                         [](const testing::TestParamInfo<RaggedCase>& p) { return std::string(p.param.name); });

// A new rate keeps the interval the last analysis covered.
TEST(UpdateInterval, SampleRateChangeKeepsIt) {
  ResonanceSuppressor engine;
  engine.SetFftSize(kFifo);
  engine.SetSampleRate(kRate);
  std::vector<double> silence[2];
  for (int b = 0; b < 3; ++b) {
    for (auto& channel : silence) channel.assign(100, 0.0);
    double* channels[] = {silence[0].data(), silence[1].data()};
    engine.Process(channels, 100);
  }
  engine.SetSampleRate(48000);
  for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) {
    const DynamicBand& band = engine.GetBand(i);
    ASSERT_EQ(band.blocksPerSecond, 160) << i;  // 48000 / 300
    ASSERT_EQ(band.attackCoef, DynamicBand::Coefficient(160, 100)) << i;
    ASSERT_EQ(band.releaseCoef, DynamicBand::Coefficient(160, 1000)) << i;
  }
}

// The cut the user hears at the plug-in's defaults: resonant noise rendered
// in short blocks is cut as deep as in blocks of 256.
TEST(EnvelopeTimingRender, ShortBlocksCutResonancesAsDeepAsLongOnes) {
  constexpr int kRenderRate = 48000;
  const std::vector<double> resonances = {730.0, 2350.0, 5200.0};
  const std::vector<double> dry = engine_test::ResonantNoise(6 * kRenderRate, kRenderRate, resonances);

  auto render = [&](int block) {
    ResonanceSuppressor engine;
    engine.SetFftSize(kFifo);
    engine.SetSampleRate(kRenderRate);
    engine.SetChannels(1);
    engine.SetAveragingBins(10);
    engine.SetNumFilters(20);
    engine.SetFiltersQ(8.0);
    engine.SetGainReduction(0.5);
    std::vector<double> out = dry;
    for (std::size_t start = 0; start < out.size(); start += static_cast<std::size_t>(block)) {
      double* channels[] = {out.data() + start};
      engine.Process(channels, static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block),
                                                                        out.size() - start)));
    }
    return out;
  };
  // Cut in dB at each resonance, after the first second.
  auto cuts = [&](const std::vector<double>& wet) {
    std::vector<double> result;
    for (const double hz : resonances) {
      const double half = std::max(25.0, hz / 40.0);
      const std::size_t from = kRenderRate;
      result.push_back(engine_test::BandLevelDb(wet, from, wet.size(), kRenderRate, hz - half, hz + half) -
                       engine_test::BandLevelDb(dry, from, dry.size(), kRenderRate, hz - half, hz + half));
    }
    return result;
  };

  const std::vector<double> reference = cuts(render(256));
  for (const double cut : reference) EXPECT_LT(cut, -3.0);  // the resonances are found and cut
  for (const int block : {64, 128}) {
    const std::vector<double> shorter = cuts(render(block));
    for (std::size_t r = 0; r < resonances.size(); ++r)
      EXPECT_NEAR(shorter[r], reference[r], 0.25) << "blocks of " << block << ", " << resonances[r] << " Hz";
  }
}

}  // namespace
