/*
 * Runs a one-parameter gain plug-in through the host interface and counts heap allocations across
 * 100 rounds of processing, expecting none once setup is done. Each round mixes automation, a
 * block of the prepared size, an oversized block, a mono double-precision block and a block with
 * no inputs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/host_interface.h"
#include "framework/over_sampler.h"
#include "tests/support/allocation_counter.h"

namespace {

// A trivial plug-in that runs its block through the oversampler, as a real one does.
class GainPlug final : public iplug::IPlug
{
public:
  static iplug::Config MakeConfig()
  {
    iplug::Config config;
    config.nParams = 1;
    config.nPresets = 1;
    config.channelIOStr = "1-1 2-2";
    config.pluginName = "GainPlug";
    return config;
  }

  explicit GainPlug(const iplug::InstanceInfo& info) : IPlug(info, MakeConfig())
  {
    GetParam(0)->InitGain("Gain", 0.0, -18.0, 18.0, 0.5);
  }

  // Gain is applied inside the oversampler callback: a parameter value at or above 0 passes
  // samples unchanged, below 0 halves them.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    const iplug::OverSampler<double>::BlockProcessFunc func = [this](double** in, double** out, int n) {
      const double gain = GetParam(0)->Value() >= 0.0 ? 1.0 : 0.5;
      // Writes only as many channels as there are connected inputs.
      for (int c = 0; c < NChannelsConnected(iplug::kInput); ++c)
        for (int i = 0; i < n; ++i)
          out[c][i] = gain * in[c][i];
    };
    mOverSampler.ProcessBlock(inputs, outputs, nFrames, 2, 2, func);
  }

private:
  iplug::OverSampler<double> mOverSampler{iplug::kNone, true, 2, 2};
};

TEST(ProcessAllocationTest, SteadyStateProcessingAllocatesNothing)
{
  auto host = iplug::HostInterface::Create<GainPlug>("Test Host");
  host->SetupProcessing(48000.0, 256);
  std::vector<float> left(1000, 0.25f), right(1000, -0.25f), outLeft(1000), outRight(1000);
  const float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  std::vector<double> dLeft(256, 0.5), dOut(256);
  const double* dInputs[] = {dLeft.data()};
  double* dOutputs[] = {dOut.data(), dOut.data()};

  // Counted after setup, so only the processing loop is measured.
  const long before = tl_test::AllocationCount();
  for (int block = 0; block < 100; ++block)
  {
    host->SetParameterNormalized(0, (block % 10) / 10.0);  // automation on the audio thread
    host->ProcessFloat(inputs, 2, outputs, 2, 256);
    // 1000 frames exceed the 256 given to SetupProcessing.
    host->ProcessFloat(inputs, 2, outputs, 2, 1000);  // longer than the maximum
    host->ProcessDouble(dInputs, 1, dOutputs, 1, 200);
    host->ProcessFloat(nullptr, 0, outputs, 2, 64);
  }
  EXPECT_EQ(tl_test::AllocationCount() - before, 0);
  // Only the 1000-frame call writes index 999, so this also shows the oversized block was
  // processed in full.
  EXPECT_EQ(outLeft[999], 0.25f);  // last gain is above 0 dB
}

}  // namespace
