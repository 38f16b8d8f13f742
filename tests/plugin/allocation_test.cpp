#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "plugin_test_support.h"
#include "test_signals.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// The replacements pair malloc with free; GCC cannot see that through the
// replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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

  const long before = gAllocations.load();
  run(400);
  host->Plug().ProcessBlock(ptrs.Get(), ptrs.Get(), static_cast<int>(longL.size()));
  EXPECT_EQ(gAllocations.load() - before, 0);
}

}  // namespace
