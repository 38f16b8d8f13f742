/*
 * Drives a plug-in the way an untidy host would, for two seconds of audio in each of six cases,
 * and requires every output sample to be finite. A generator seeded from the case fills both input
 * channels for each block and sometimes moves a random parameter. It then hands the block to the
 * float or double process call. Afterwards the engine must report the sample rate given at setup.
 */
#include <cmath>
#include <random>
#include <vector>

#include "plugin_test_support.h"

namespace {

// One run: the sample rate passed to setup, the channel count (1 or 2) handed to the process call,
// and whether the float or double path is used.
struct RunCase
{
  double sampleRate;
  int channels;
  bool floatBuffers;
};

class HostRunTest : public PluginTest, public ::testing::WithParamInterface<RunCase>
{
};

// A few seconds of audio the way an untidy host delivers it: random block
// lengths (empty ones and ones beyond the promised maximum included), with
// automation between blocks.
TEST_P(HostRunTest, RandomBlocksGiveFiniteOutput)
{
  const RunCase& c = GetParam();
  constexpr int kMaxBlock = 512;
  auto host = MakeHost();
  host->Open();
  ASSERT_TRUE(host->SetupProcessing(c.sampleRate, kMaxBlock));

  // Seeding from rate plus channels makes each case repeatable and distinct, for example 44100
  // with 2 channels gives seed 44102.
  std::mt19937 random(static_cast<unsigned>(c.sampleRate) + static_cast<unsigned>(c.channels));
  std::uniform_int_distribution<int> blockLength(0, 3 * kMaxBlock);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Buffers hold 3 * kMaxBlock = 1536 samples, the longest block the distribution draws; both
  // channels are filled even when only one is passed on.
  std::vector<std::vector<double>> in(2, std::vector<double>(3 * kMaxBlock)), out = in;
  std::vector<std::vector<float>> inF(2, std::vector<float>(3 * kMaxBlock)), outF = inF;

  const int total = static_cast<int>(2.0 * c.sampleRate);
  double phase = 0.0;
  for (int done = 0; done < total;)
  {
    const int n = unit(random) < 0.05 ? 0 : blockLength(random);
    for (int i = 0; i < n; ++i)
    {
      phase += 0.0523 + 0.01 * unit(random);
      for (int ch = 0; ch < 2; ++ch)
      {
        const double x = 0.6 * std::sin(phase * (ch + 1)) + 0.1 * (unit(random) - 0.5);
        in[ch][static_cast<std::size_t>(i)] = x;
        inF[ch][static_cast<std::size_t>(i)] = static_cast<float>(x);
      }
    }
    // About one block in five first changes a parameter; the index unit * kNumParams stays below
    // kNumParams because the distribution never returns 1.0.
    if (unit(random) < 0.2)
      host->SetParameterNormalized(static_cast<int>(unit(random) * static_cast<double>(kNumParams)), unit(random));

    if (c.floatBuffers)
    {
      const float* ins[2] = {inF[0].data(), inF[1].data()};
      float* outs[2] = {outF[0].data(), outF[1].data()};
      host->ProcessFloat(ins, c.channels, outs, c.channels, n);
      for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < n; ++i)
          ASSERT_TRUE(std::isfinite(outF[ch][static_cast<std::size_t>(i)])) << done + i;
    }
    else
    {
      const double* ins[2] = {in[0].data(), in[1].data()};
      double* outs[2] = {out[0].data(), out[1].data()};
      host->ProcessDouble(ins, c.channels, outs, c.channels, n);
      for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < n; ++i)
          ASSERT_TRUE(std::isfinite(out[ch][static_cast<std::size_t>(i)])) << done + i;
    }
    done += n;
  }
  EXPECT_EQ(PlugOf(*host).GetEngine().GetSampleRate(), static_cast<int>(c.sampleRate));
}

INSTANTIATE_TEST_SUITE_P(Rates, HostRunTest,
                         ::testing::Values(RunCase{44100.0, 2, false}, RunCase{44100.0, 1, true},
                                           RunCase{48000.0, 1, false}, RunCase{48000.0, 2, true},
                                           RunCase{96000.0, 2, false}, RunCase{96000.0, 1, true}));

}  // namespace
