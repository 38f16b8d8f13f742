#include <vector>

#include "plugin_test_support.h"
#include "test_signals.h"
#include "tests/support/allocation_counter.h"

namespace {

constexpr int kMaxBlock = 512;

TEST_F(PluginTest, SteadyStateProcessingDoesNotAllocate)
{
  auto host = MakeHost();
  host->Open();
  host->SetupProcessing(48000.0, kMaxBlock);
  const StereoSignal in(48000, 48000.0);
  std::vector<double> outL(in.left.size()), outR(in.right.size());
  const int blockLengths[] = {kMaxBlock, 300, 64, kMaxBlock, 1};
  auto run = [&](int blocks) {
    int offset = 0;
    for (int b = 0; b < blocks; ++b)
    {
      const int n = blockLengths[b % 5];
      if (offset + n > in.Frames())
        offset = 0;
      const double* ins[2] = {in.left.data() + offset, in.right.data() + offset};
      double* outs[2] = {outL.data() + offset, outR.data() + offset};
      // Automation between blocks, as a host delivers it on the audio thread.
      const int idx = b % kNumParams;
      host->SetParameterNormalized(idx == kBypass ? kDelta : idx, (b % 7) / 7.0);
      host->ProcessDouble(ins, 2, outs, 2, n);
      offset += n;
    }
  };
  run(200);  // first block, resets, bands waking up

  // A block longer than the dry buffers, delivered directly.
  std::vector<double> longL(3 * kMaxBlock + 5, 0.25), longR(longL.size(), -0.25);
  ChannelPtrs ptrs(longL, longR);

  const long before = tl_test::AllocationCount();
  run(400);
  host->Plug().ProcessBlock(ptrs.Get(), ptrs.Get(), static_cast<int>(longL.size()));
  EXPECT_EQ(tl_test::AllocationCount() - before, 0);
}

}  // namespace
