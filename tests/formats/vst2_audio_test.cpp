// Audio through the effect record: sample rates, block sizes, mono and
// stereo, 32 against 64 bits.
#include <algorithm>

#include "tests/formats/vst2_test_support.h"

namespace {

using tl_test::PlanarBuffer;
using tl_test::ResonantSignal;
using tl_test::Vst2Instance;

// Adds nothing to Vst2ModuleTest; each test opens instances through the inherited OpenInstance.
class Vst2AudioTest : public tl_test::Vst2ModuleTest
{
};

// Average cut of the three resonances over the last half of the signal, dB.
template <class Sample>
double ResonanceCutDb(const PlanarBuffer<Sample>& in, const PlanarBuffer<Sample>& out, int channel, double rate)
{
  const auto& dry = in.data[static_cast<std::size_t>(channel)];
  const auto& wet = out.data[static_cast<std::size_t>(channel)];
  double sum = 0.0;
  for (const double hz : tl_test::kResonanceHz)
  {
    // Only the second half is measured, so the engine's settling time does not count; for 96000
    // frames this is samples 48000 to 96000.
    const std::size_t from = dry.size() / 2;
    // Wet level minus dry level in dB, negative when the plug-in cut that resonance.
    sum += tl_test::LevelDb(wet, rate, hz, from, dry.size()) - tl_test::LevelDb(dry, rate, hz, from, dry.size());
  }
  // Divides by the three entries of kResonanceHz.
  return sum / 3.0;
}

TEST_F(Vst2AudioTest, EverySampleRateGivesFiniteOutputWithTheResonancesCut)
{
  for (const double rate : {8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0,
                            352800.0, 384000.0})
  {
    SCOPED_TRACE(rate);
    auto instance = OpenInstance();
    instance->Resume(rate, 512);
    // The signal is at least 1.5 s long and at least 3 × 8192 = 24576 frames; at 8000 Hz, 1.5 s is
    // only 12000 frames, so 24576 is used, while at 48000 Hz it is 72000.
    const int frames = static_cast<int>(std::max(rate * 1.5, 3.0 * 8192.0));
    auto in = ResonantSignal<float>(2, frames, rate);
    const auto out = tl_test::ProcessAll(*instance, in, 512);
    EXPECT_TRUE(tl_test::AllFinite(out, 2, frames));
    EXPECT_LT(ResonanceCutDb(in, out, 0, rate), -1.0);
    // ResonantSignal writes the same samples to both channels, so the two outputs must match
    // exactly.
    EXPECT_EQ(out.data[0], out.data[1]);
  }
}

TEST_F(Vst2AudioTest, EveryBlockSizeGivesFiniteOutput)
{
  struct Case
  {
    int declaredMax;
    std::vector<int> blocks;  // played in turn until the signal ends
  };
  // The last case declares 512 frames but sends blocks up to 16384; the sixth case includes a
  // zero-frame call.
  const Case cases[] = {
    {1, {1}},
    {17, {17}},
    {512, {512}},
    {4096, {4096}},
    {16384, {16384}},
    {512, {512, 1, 17, 0, 300, 511, 64}},  // varying, never above the maximum
    {512, {4096, 17, 16384}},              // longer than the host said
  };
  constexpr double kRate = 48000.0;
  constexpr int kFrames = 96000;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "max " << c.declaredMax << ", first block " << c.blocks.front());
    auto instance = OpenInstance();
    instance->Resume(kRate, c.declaredMax);
    auto in = ResonantSignal<float>(2, kFrames, kRate);
    PlanarBuffer<float> out(2, kFrames);
    std::size_t turn = 0;
    for (int offset = 0; offset < kFrames;)
    {
      // turn cycles through the list, and the final block is trimmed to the frames that remain, so
      // the loop ends exactly at kFrames.
      const int block = std::min(c.blocks[turn++ % c.blocks.size()], kFrames - offset);
      instance->Process(in, out, block, offset);
      offset += block;
    }
    EXPECT_TRUE(tl_test::AllFinite(out, 2, kFrames));
    // Single-frame blocks settle more slowly; every size must cut.
    EXPECT_LT(ResonanceCutDb(in, out, 0, kRate), -0.5);
  }
}

TEST_F(Vst2AudioTest, AnEmptyBlockWritesNothing)
{
  auto instance = OpenInstance();
  instance->Resume(48000.0, 512);
  auto in = ResonantSignal<float>(2, 512, 48000.0);
  PlanarBuffer<float> out(2, 512);
  // The value 7 marks untouched samples, so any write during the empty block would change one.
  for (auto& channel : out.data)
    std::fill(channel.begin(), channel.end(), 7.0f);
  instance->Process(in, out, 0);
  for (const auto& channel : out.data)
    EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float x) { return x == 7.0f; }));
}

TEST_F(Vst2AudioTest, MonoHostGetsOneProcessedChannel)
{
  constexpr double kRate = 48000.0;
  auto instance = OpenInstance();
  ASSERT_TRUE(instance->SetChannels(1));
  instance->Resume(kRate, 512);
  // A single-channel signal, so only channel 0 exists to measure.
  auto in = ResonantSignal<float>(1, 96000, kRate);
  const auto out = tl_test::ProcessAll(*instance, in, 512);
  EXPECT_TRUE(tl_test::AllFinite(out, 1, 96000));
  EXPECT_LT(ResonanceCutDb(in, out, 0, kRate), -1.0);
}

TEST_F(Vst2AudioTest, FloatAndDoubleProcessingAgree)
{
  constexpr double kRate = 44100.0;
  constexpr int kFrames = 88200;
  auto floatInstance = OpenInstance();
  auto doubleInstance = OpenInstance();
  floatInstance->Resume(kRate, 512);
  doubleInstance->Resume(kRate, 512);
  auto floatIn = ResonantSignal<float>(2, kFrames, kRate);
  PlanarBuffer<double> doubleIn(2, kFrames);
  // Both instances get identical sample values, so any difference in output comes from the
  // processing path alone.
  for (int c = 0; c < 2; ++c)
    std::copy(floatIn.data[static_cast<std::size_t>(c)].begin(), floatIn.data[static_cast<std::size_t>(c)].end(),
              doubleIn.data[static_cast<std::size_t>(c)].begin());

  const auto floatOut = tl_test::ProcessAll(*floatInstance, floatIn, 512);
  const auto doubleOut = tl_test::ProcessAll(*doubleInstance, doubleIn, 512);
  ASSERT_TRUE(tl_test::AllFinite(doubleOut, 2, kFrames));
  // The same 64-bit processing inside; only the output's rounding to 32 bits differs.
  double worst = 0.0;
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < static_cast<std::size_t>(kFrames); ++i)
      worst = std::max(worst, std::abs(static_cast<double>(floatOut.data[c][i]) - doubleOut.data[c][i]));
  // Float rounding near these signal levels is far below 1e-6, so a larger gap means the two paths
  // differ.
  EXPECT_LT(worst, 1e-6);
}

TEST_F(Vst2AudioTest, ProcessingWithoutResumeStillWorks)
{
  // Some hosts process before any set-up call: the defaults (44.1 kHz, 512) apply.
  auto instance = OpenInstance();
  auto in = ResonantSignal<float>(2, 4096, 44100.0);
  // Four blocks of 1024 frames, with no Resume call beforehand.
  const auto out = tl_test::ProcessAll(*instance, in, 1024);
  EXPECT_TRUE(tl_test::AllFinite(out, 2, 4096));
}

TEST_F(Vst2AudioTest, SuspendAndResumeAtANewRateKeepsWorking)
{
  auto instance = OpenInstance();
  for (const double rate : {48000.0, 96000.0, 44100.0})
  {
    // Each pass resumes at a new rate after the previous pass's Suspend; the declared maximum of
    // 256 matches the block size that ProcessAll uses.
    instance->Resume(rate, 256);
    auto in = ResonantSignal<float>(2, 8192, rate);
    const auto out = tl_test::ProcessAll(*instance, in, 256);
    EXPECT_TRUE(tl_test::AllFinite(out, 2, 8192));
    // Suspend comes before the next Resume, as a host does when it changes the rate.
    instance->Suspend();
  }
}

}  // namespace
