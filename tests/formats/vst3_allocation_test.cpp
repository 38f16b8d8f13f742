// The audio thread's calls allocate nothing once processing runs: blocks of
// both sample sizes, with parameter changes, the host bypass and empty blocks.
#include <gtest/gtest.h>

#include "tests/formats/vst3_render.h"
#include "tests/formats/vst3_signal.h"
#include "tests/support/allocation_counter.h"

namespace tl_test::vst3 {
namespace {

template <class S>
long AllocationsWhileProcessing(int32 sampleSize)
{
  Vst3Instance instance;
  EXPECT_TRUE(instance.Start(48000.0, 512, sampleSize));
  const Signal signal = ResonantSignal(2, 512, 48000.0);
  std::vector<std::vector<S>> in(2), out(2, std::vector<S>(512));
  for (int c = 0; c < 2; ++c)
    in[static_cast<std::size_t>(c)].assign(signal[static_cast<std::size_t>(c)].begin(),
                                           signal[static_cast<std::size_t>(c)].end());
  S* inPtrs[2] = {in[0].data(), in[1].data()};
  S* outPtrs[2] = {out[0].data(), out[1].data()};
  ParameterChanges changes;
  // Warm up: the first blocks set up the engine at this rate.
  for (int block = 0; block < 200; ++block)
    instance.Process(inPtrs, outPtrs, 2, 512, &changes);

  const long before = AllocationCount();
  for (int block = 0; block < 400; ++block)
  {
    changes.Clear();
    changes.Add(static_cast<ParamID>(block % 26), block % 512, (block % 7) / 6.0);
    changes.Add(7, 3, 0.25 + (block % 3) / 4.0);
    if (block % 50 == 10)
      changes.Add(0x10000, 0, block % 100 == 10 ? 1.0 : 0.0);
    instance.Process(inPtrs, outPtrs, 2, block % 9 == 0 ? 0 : 512, &changes);
  }
  return AllocationCount() - before;
}

TEST(Vst3Allocation, CountingReachesIntoTheModule)
{
  Vst3Instance instance;
  MemoryStream stream(instance.GetState());
  const long before = AllocationCount();
  ASSERT_EQ(instance.Component().setState(&stream), kResultOk);  // reads and parses inside the module
  EXPECT_GT(AllocationCount(), before);
}

TEST(Vst3Allocation, NoneWhileProcessing32Bit)
{
  EXPECT_EQ(AllocationsWhileProcessing<float>(kSample32), 0);
}

TEST(Vst3Allocation, NoneWhileProcessing64Bit)
{
  EXPECT_EQ(AllocationsWhileProcessing<double>(kSample64), 0);
}

}  // namespace
}  // namespace tl_test::vst3
