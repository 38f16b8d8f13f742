/*
 * Tests the plug's audio path through a host: bypass, delta output, mono and missing inputs,
 * zero-length and over-long blocks, float against double buffers, and when a set-up reset acts.
 * AudioTest builds opened hosts set up at 48 kHz with a 512-frame maximum. Run feeds a
 * StereoSignal through a host in blocks and returns the output channels. ResetTest keeps one host
 * that has already processed a full block, so its dry buffers hold data and DryCleared can show
 * whether a later set-up cleared them. Some tests call ProcessBlock directly to reach cases the
 * host interface would slice or guard.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "plugin_test_support.h"
#include "test_signals.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kMaxBlock = 512;

class AudioTest : public PluginTest
{
protected:
  // The host is opened before it is set up; tests that need the no-set-up path build their host
  // themselves.
  std::unique_ptr<iplug::HostInterface> NewHost(std::string_view hostName = "Test Host")
  {
    auto host = MakeHost(hostName);
    host->Open();
    host->SetupProcessing(kRate, kMaxBlock);
    return host;
  }

  // Runs the signal through the host in blocks of blockSize; returns both channels.
  static std::vector<double> Run(iplug::HostInterface& host, const StereoSignal& in, int blockSize,
                                 std::vector<double>* rightOut = nullptr)
  {
    std::vector<double> left(in.left.size()), right(in.right.size());
    // The last block may be shorter than blockSize. For example, 24000 frames in blocks of 512 end
    // with a 448-frame block.
    for (int offset = 0; offset < in.Frames(); offset += blockSize)
    {
      const int n = std::min(blockSize, in.Frames() - offset);
      const double* ins[2] = {in.left.data() + offset, in.right.data() + offset};
      double* outs[2] = {left.data() + offset, right.data() + offset};
      host.ProcessDouble(ins, 2, outs, 2, n);
    }
    // The right channel is copied out only on request; the left is always returned.
    if (rightOut)
      *rightOut = right;
    return left;
  }

  static bool AllZero(const std::vector<double>& v)
  {
    // Exact comparison: silence here means every sample is exactly zero.
    return std::all_of(v.begin(), v.end(), [](double x) { return x == 0.0; });
  }
};

TEST_F(AudioTest, BypassPassesTheInputBitForBitAndHoldsTheEngine)
{
  auto host = NewHost();
  const StereoSignal warmUp(4096, kRate, 3);
  Run(*host, warmUp, kMaxBlock);
  // Taken after the warm-up, so the bypass phase can show that the engine's counter did not move.
  const int samplesSinceAnalysis = PlugOf(*host).GetEngine().GetSamplesSinceAnalysis();

  host->SetParameterNormalized(kBypass, 1.0);
  const StereoSignal in(3000, kRate, 4);
  std::vector<double> right;
  const std::vector<double> left = Run(*host, in, 300, &right);
  // memcmp compares bits, so even a -0.0 in place of 0.0 would fail.
  EXPECT_EQ(0, std::memcmp(left.data(), in.left.data(), left.size() * sizeof(double)));
  EXPECT_EQ(0, std::memcmp(right.data(), in.right.data(), right.size() * sizeof(double)));
  EXPECT_EQ(PlugOf(*host).GetEngine().GetSamplesSinceAnalysis(), samplesSinceAnalysis);
}

TEST_F(AudioTest, DeltaWithNoActiveBandIsExactlySilent)
{
  auto host = NewHost();
  host->SetParameterNormalized(kDelta, 1.0);
  const StereoSignal in(128, kRate);  // too short for an analysis: no band can be active
  std::vector<double> right;
  EXPECT_TRUE(AllZero(Run(*host, in, 128, &right)));
  EXPECT_TRUE(AllZero(right));
}

TEST_F(AudioTest, DeltaIsTheProcessedSignalMinusTheDry)
{
  auto plain = NewHost();
  auto delta = NewHost();
  delta->SetParameterNormalized(kDelta, 1.0);
  const StereoSignal in(48000, kRate, 7);
  std::vector<double> plainRight, deltaRight;
  const std::vector<double> plainLeft = Run(*plain, in, kMaxBlock, &plainRight);
  const std::vector<double> deltaLeft = Run(*delta, in, kMaxBlock, &deltaRight);

  bool bandsWorked = false;
  for (std::size_t i = 0; i < in.left.size(); ++i)
  {
    // Exact equality holds only if the delta output is formed as this same subtraction of the dry
    // input.
    ASSERT_EQ(deltaLeft[i], plainLeft[i] - in.left[i]) << i;
    ASSERT_EQ(deltaRight[i], plainRight[i] - in.right[i]) << i;
    // Guards against a pass where nothing was cut and the delta is zero throughout.
    bandsWorked = bandsWorked || deltaLeft[i] != 0.0;
  }
  EXPECT_TRUE(bandsWorked) << "the engine never cut the sine";
}

TEST_F(AudioTest, MonoWritesOutputZeroOnly)
{
  auto host = NewHost();
  const StereoSignal in(256, kRate);
  std::vector<double> out0(256, 0.0);
  const double* ins[1] = {in.left.data()};
  double* outs[1] = {out0.data()};
  // One input and one output through the host, so both the engine and the plug should see a single
  // channel.
  host->ProcessDouble(ins, 1, outs, 1, 256);
  EXPECT_EQ(PlugOf(*host).GetEngine().GetChannels(), 1);
  EXPECT_EQ(PlugOf(*host).GetLastChannels(), 1);

  // Called as the framework calls it: channel 1 of the output must stay untouched.
  std::vector<double> inL = in.left, inR(256, 0.0), outL(256, 0.0), outR(256, 7.0);
  ChannelPtrs inPtrs(inL, inR), outPtrs(outL, outR);
  host->Plug().ProcessBlock(inPtrs.Get(), outPtrs.Get(), 256);
  // Any write to channel 1 would replace the 7.0 fill.
  EXPECT_TRUE(std::all_of(outR.begin(), outR.end(), [](double x) { return x == 7.0; }));
  // Channel 0 still gets processed output.
  EXPECT_FALSE(AllZero(outL));
}

TEST_F(AudioTest, FirstBlockSetsChannelsResetsAndResizesTheOverSampler)
{
  auto host = MakeHost();
  host->Open();
  const TavrikLumeq& plug = PlugOf(*host);
  // -1 and 0 mark a plug that has not yet processed a block.
  EXPECT_EQ(plug.GetLastChannels(), -1);
  EXPECT_EQ(plug.GetLastSampleRate(), 0);

  // No set-up from the host: the first block resets at the framework's defaults.
  const StereoSignal in(100, 44100.0);
  Run(*host, in, 100);
  EXPECT_EQ(plug.GetLastChannels(), 2);
  EXPECT_EQ(plug.GetEngine().GetChannels(), 2);
  EXPECT_EQ(plug.GetLastSampleRate(), 44100);
  EXPECT_EQ(plug.GetEngine().GetSampleRate(), 44100);
  ASSERT_EQ(plug.GetDryBuffers().size(), 2u);
  // The dry buffers take the 512-frame default maximum, not the length of the 100-frame block.
  EXPECT_EQ(plug.GetDryBuffers()[0].size(), 512u);
  EXPECT_EQ(plug.GetDryBuffers()[1].size(), 512u);
  // The block is shorter than the maximum the reset stored: one oversampler reset to it.
  EXPECT_EQ(plug.GetLastBlockSize(), 100);
  EXPECT_EQ(plug.GetOverSampler().GetBlockSize(), 100);
  EXPECT_EQ(plug.GetOverSampler().GetRate(), 1);
}

class ResetTest : public AudioTest
{
protected:
  void SetUp() override
  {
    mHost = NewHost();
    // One full block, so the dry buffers hold data before each test.
    Block(kMaxBlock);
  }
  void Block(int frames)
  {
    // mSeed is incremented before use, so each block is built with a different value, starting at
    // 11.
    const StereoSignal in(frames, kRate, ++mSeed);
    Run(*mHost, in, frames);
  }
  // An acting reset clears the dry copy of the last block.
  bool DryCleared() { return AllZero(PlugOf(*mHost).GetDryBuffers()[0]); }

  std::unique_ptr<iplug::HostInterface> mHost;
  unsigned mSeed = 10;
};

TEST_F(ResetTest, UnchangedRateAndSizeDoNothing)
{
  // Precondition: if the set-up block had left no data, the checks below would pass trivially.
  ASSERT_FALSE(DryCleared());
  mHost->SetupProcessing(kRate, kMaxBlock);
  EXPECT_FALSE(DryCleared());
  // SetProcessing(false) with nothing changed must not reset either.
  mHost->SetProcessing(false);
  EXPECT_FALSE(DryCleared());
}

TEST_F(ResetTest, NewRateActsOnce)
{
  mHost->SetupProcessing(96000.0, kMaxBlock);
  EXPECT_TRUE(DryCleared());
  EXPECT_EQ(PlugOf(*mHost).GetEngine().GetSampleRate(), 96000);
  Block(kMaxBlock);
  // The same rate again, after a block, must not act a second time.
  mHost->SetupProcessing(96000.0, kMaxBlock);
  EXPECT_FALSE(DryCleared());
}

TEST_F(ResetTest, NewMaximumBlockSizeResizesTheDryBuffers)
{
  mHost->SetupProcessing(kRate, 1024);
  EXPECT_TRUE(DryCleared());
  EXPECT_EQ(PlugOf(*mHost).GetDryBuffers()[1].size(), 1024u);
  EXPECT_EQ(PlugOf(*mHost).GetOverSampler().GetBlockSize(), 1024);
}

TEST_F(ResetTest, AShortBlockMakesTheNextResetAct)
{
  // A block shorter than the maximum shrinks the oversampler to it. The next set-up, even with
  // unchanged rate and size, must act to restore the maximum.
  Block(256);
  EXPECT_EQ(PlugOf(*mHost).GetOverSampler().GetBlockSize(), 256);
  mHost->SetupProcessing(kRate, kMaxBlock);
  EXPECT_TRUE(DryCleared());
  EXPECT_EQ(PlugOf(*mHost).GetLastBlockSize(), kMaxBlock);
  EXPECT_EQ(PlugOf(*mHost).GetOverSampler().GetBlockSize(), kMaxBlock);
}

TEST_F(ResetTest, AFractionalRateAlwaysActs)
{
  for (int i = 0; i < 3; ++i)
  {
    // The engine reports 44100, which never equals the requested 44100.5, so every set-up is
    // expected to act.
    mHost->SetupProcessing(44100.5, kMaxBlock);
    EXPECT_TRUE(DryCleared()) << i;
    EXPECT_EQ(PlugOf(*mHost).GetEngine().GetSampleRate(), 44100);
    Block(kMaxBlock);
    ASSERT_FALSE(DryCleared());
  }
}

TEST_F(AudioTest, LogicGetsTheLongTail)
{
  const struct
  {
    const char* host;
    int tail;
  } cases[] = {{"Logic Pro X", 16777215}, {"logic", 16777215}, {"Reaper", 0}};
  for (const auto& c : cases)
  {
    auto host = MakeHost(c.host);
    host->Open();
    Run(*host, StereoSignal(64, 44100.0), 64);
    EXPECT_EQ(host->Plug().GetTailSize(), c.tail) << c.host;
  }
}

TEST_F(AudioTest, FloatAndDoubleHostBuffersAgree)
{
  auto asDouble = NewHost();
  auto asFloat = NewHost();
  const StereoSignal source(24000, kRate, 5);
  // The same samples for both: float values, exactly representable as doubles.
  std::vector<float> inL(source.left.begin(), source.left.end()), inR(source.right.begin(), source.right.end());
  // An empty signal is refilled with the float-rounded samples, so the double host sees exactly
  // what the float host sees.
  StereoSignal in(0, kRate);
  in.left.assign(inL.begin(), inL.end());
  in.right.assign(inR.begin(), inR.end());
  std::vector<double> expectedRight;
  const std::vector<double> expectedLeft = Run(*asDouble, in, kMaxBlock, &expectedRight);

  std::vector<float> outL(inL.size()), outR(inR.size());
  for (int offset = 0; offset < in.Frames(); offset += kMaxBlock)
  {
    const int n = std::min(kMaxBlock, in.Frames() - offset);
    const float* ins[2] = {inL.data() + offset, inR.data() + offset};
    float* outs[2] = {outL.data() + offset, outR.data() + offset};
    asFloat->ProcessFloat(ins, 2, outs, 2, n);
  }
  for (std::size_t i = 0; i < outL.size(); ++i)
  {
    // ASSERT_FLOAT_EQ allows a few units in the last place for the float conversions at input and
    // output.
    ASSERT_FLOAT_EQ(outL[i], static_cast<float>(expectedLeft[i])) << i;
    ASSERT_FLOAT_EQ(outR[i], static_cast<float>(expectedRight[i])) << i;
  }
}

TEST_F(AudioTest, ZeroFrameBlocksChangeNothing)
{
  auto host = NewHost();
  Run(*host, StereoSignal(kMaxBlock, kRate), kMaxBlock);
  TavrikLumeq& plug = PlugOf(*host);
  const int samplesSinceAnalysis = plug.GetEngine().GetSamplesSinceAnalysis();

  std::vector<double> l(1, 0.0), r(1, 0.0);
  ChannelPtrs ptrs(l, r);
  // A zero-frame call must not count as a short block: the last block size and the oversampler
  // stay at 512.
  plug.ProcessBlock(ptrs.Get(), ptrs.Get(), 0);
  EXPECT_EQ(plug.GetLastBlockSize(), kMaxBlock);
  EXPECT_EQ(plug.GetOverSampler().GetBlockSize(), kMaxBlock);
  EXPECT_EQ(plug.GetEngine().GetSamplesSinceAnalysis(), samplesSinceAnalysis);
}

// A block longer than the dry buffers, as a host that breaks its promise
// about the maximum block size would send it.
TEST_F(AudioTest, OverLongBlocksRunInPiecesThatFitTheDryBuffers)
{
  for (const bool delta : {false, true})
  {
    SCOPED_TRACE(delta ? "delta" : "plain");
    auto direct = NewHost();
    auto sliced = NewHost();  // the host interface itself slices at the maximum block size
    direct->SetParameterNormalized(kDelta, delta ? 1.0 : 0.0);
    sliced->SetParameterNormalized(kDelta, delta ? 1.0 : 0.0);
    const StereoSignal warmUp(kMaxBlock, kRate, 1);
    Run(*direct, warmUp, kMaxBlock);
    Run(*sliced, warmUp, kMaxBlock);

    // 5 * 512 + 77 = 2637 frames: five full pieces and a 77-frame remainder.
    constexpr int kLong = 5 * kMaxBlock + 77;
    const StereoSignal in(kLong, kRate, 2);
    std::vector<double> expectedRight;
    // One call that the host slices into 512-frame blocks, giving the reference output.
    const std::vector<double> expectedLeft = Run(*sliced, in, kLong, &expectedRight);

    std::vector<double> inL = in.left, inR = in.right, outL(kLong), outR(kLong);
    ChannelPtrs inPtrs(inL, inR), outPtrs(outL, outR);
    direct->Plug().ProcessBlock(inPtrs.Get(), outPtrs.Get(), kLong);
    EXPECT_EQ(outL, expectedLeft);
    EXPECT_EQ(outR, expectedRight);
    // The dry buffers stay at 512; the long block is split rather than met by growing them.
    EXPECT_EQ(PlugOf(*direct).GetDryBuffers()[0].size(), static_cast<std::size_t>(kMaxBlock));
  }
}

TEST_F(AudioTest, NoInputConnectedSilencesTheOutputsWithoutRunningTheEngine)
{
  auto host = NewHost();
  Run(*host, StereoSignal(kMaxBlock, kRate), kMaxBlock);
  TavrikLumeq& plug = PlugOf(*host);
  const int samplesSinceAnalysis = plug.GetEngine().GetSamplesSinceAnalysis();

  // Through the host: outputs with no input come back silent.
  std::vector<double> outL(256, 5.0), outR(256, 5.0);
  double* outs[2] = {outL.data(), outR.data()};
  // Null inputs and zero input channels: nothing is connected on the input side.
  host->ProcessDouble(nullptr, 0, outs, 2, 256);
  EXPECT_TRUE(AllZero(outL));
  EXPECT_TRUE(AllZero(outR));

  // Directly, with stale data in the host's buffers: the callback clears them itself.
  std::vector<double> inL(256, 0.3), inR(256, 0.3);
  // The 5.0 fill shows whether the callback clears the outputs itself.
  std::fill(outL.begin(), outL.end(), 5.0);
  std::fill(outR.begin(), outR.end(), 5.0);
  ChannelPtrs inPtrs(inL, inR), outPtrs(outL, outR);
  plug.ProcessBlock(inPtrs.Get(), outPtrs.Get(), 256);
  EXPECT_TRUE(AllZero(outL));
  EXPECT_TRUE(AllZero(outR));
  EXPECT_EQ(plug.GetEngine().GetSamplesSinceAnalysis(), samplesSinceAnalysis);
  // A block with no input does not change the recorded channel count.
  EXPECT_EQ(plug.GetLastChannels(), 2);
}

}  // namespace
