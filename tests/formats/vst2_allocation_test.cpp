// Processing through the module allocates nothing once the first block has
// set the instance up: the counter sees every operator new in the process,
// the module's included.
#include "tests/formats/vst2_test_support.h"
#include "tests/support/allocation_counter.h"

namespace {

using tl_test::PlanarBuffer;

class Vst2AllocationTest : public tl_test::Vst2ModuleTest
{
};

TEST_F(Vst2AllocationTest, TheCounterSeesTheModulesAllocations)
{
  const long before = tl_test::AllocationCount();
  auto instance = OpenInstance();
  EXPECT_GT(tl_test::AllocationCount(), before);
}

TEST_F(Vst2AllocationTest, ProcessingAllocatesNothing)
{
  struct Case
  {
    int channels;
    int maxBlock;
    int block;
    bool doubles;
  };
  for (const Case c : {Case{2, 512, 512, false}, Case{2, 512, 512, true}, Case{1, 512, 512, false},
                       Case{2, 512, 100, false}, Case{2, 256, 4096, true}, Case{2, 64, 64, false}})
  {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, blocks of " << c.block);
    auto instance = OpenInstance();
    ASSERT_TRUE(instance->SetChannels(c.channels));
    instance->Resume(48000.0, c.maxBlock);
    auto floatIn = tl_test::ResonantSignal<float>(c.channels, 48000, 48000.0);
    auto doubleIn = tl_test::ResonantSignal<double>(c.channels, 48000, 48000.0);
    PlanarBuffer<float> floatOut(c.channels, 48000);
    PlanarBuffer<double> doubleOut(c.channels, 48000);
    auto play = [&](int from, int to) {
      for (int offset = from; offset + c.block <= to; offset += c.block)
      {
        if (c.doubles)
          instance->Process(doubleIn, doubleOut, c.block, offset);
        else
          instance->Process(floatIn, floatOut, c.block, offset);
      }
    };
    play(0, 8192);  // the first block sets up; analyses start
    const long before = tl_test::AllocationCount();
    play(8192, 48000);
    instance->SetParameter(7, 0.9f);  // automation on the audio thread in some hosts
    play(8192, 16384);
    EXPECT_EQ(tl_test::AllocationCount() - before, 0);
  }
}

}  // namespace
