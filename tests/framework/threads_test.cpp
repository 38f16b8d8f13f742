#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "framework/host_interface.h"
#include "framework/lock_free_queue.h"
#include "test_plug.h"

namespace {

TEST(LockFreeQueueThreadsTest, EveryItemArrivesOnceInProducerOrder)
{
  iplug::LockFreeQueue<int, 64> queue;
  constexpr int kPerProducer = 20000;
  std::vector<std::thread> producers;
  for (int p = 0; p < 2; ++p)
    producers.emplace_back([&queue, p] {
      for (int i = 0; i < kPerProducer; ++i)
        while (!queue.Push(p * kPerProducer + i))
          std::this_thread::yield();
    });

  int received = 0;
  int last[2] = {-1, -1};
  while (received < 2 * kPerProducer)
  {
    int item = 0;
    if (!queue.Pop(item))
    {
      std::this_thread::yield();
      continue;
    }
    const int producer = item / kPerProducer;
    ASSERT_GT(item % kPerProducer, last[producer]);
    last[producer] = item % kPerProducer;
    ++received;
  }
  for (auto& t : producers)
    t.join();
}

// Host automation and audio on one thread, the user-interface timer on another.
TEST(HostInterfaceThreadsTest, AutomationWhileTheTimerRuns)
{
  auto host = iplug::HostInterface::Create<TestPlug>("Test Host");
  host->SetupProcessing(48000.0, 64);
  auto& plug = static_cast<TestPlug&>(host->Plug());
  plug.paramCalls.reserve(20000);

  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> in(64, 0.5f), out(64);
    const float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    for (int block = 0; block < 5000; ++block)
    {
      host->SetParameterNormalized(TestPlug::kAmount, (block % 100) / 100.0);
      host->ProcessFloat(inputs, 1, outputs, 1, 64);
    }
    done = true;
  });
  int ticks = 0;
  while (!done)
  {
    host->TickTimer();
    (void)host->GetParameterValue(TestPlug::kAmount);
    ++ticks;
    std::this_thread::yield();
  }
  audio.join();
  host->TickTimer();
  EXPECT_EQ(plug.idleCount, ticks + 1);
  EXPECT_EQ(host->GetParameterValue(TestPlug::kAmount), 99.0);
}

// Hosts set up processing again (or before, or during, their activation)
// while they keep calling process. A block that meets the set-up swapping
// the buffers passes its input through instead of waiting: each block is
// processed whole or passed through whole, and the audio thread keeps going
// while a set-up is under way.
TEST(HostInterfaceThreadsTest, BlocksDuringTheSetUpPassThroughAndNeverWait)
{
  auto host = iplug::HostInterface::Create<TestPlug>("Test Host");
  host->SetupProcessing(48000.0, 64);
  auto& plug = static_cast<TestPlug&>(host->Plug());

  constexpr int kFrames = 256;
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<int> passed{0};
  std::atomic<int> processed{0};
  std::atomic<int> mixed{0};
  std::thread audio([&] {
    std::vector<float> in(kFrames), out(kFrames);
    for (int i = 0; i < kFrames; ++i)
      in[static_cast<std::size_t>(i)] = 0.25f + 0.5f * static_cast<float>(i) / kFrames;
    const float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    while (!stop)
    {
      host->ProcessFloat(inputs, 1, outputs, 1, kFrames);
      int same = 0;
      int halved = 0;
      for (int i = 0; i < kFrames; ++i)
      {
        same += out[static_cast<std::size_t>(i)] == in[static_cast<std::size_t>(i)];
        halved += out[static_cast<std::size_t>(i)] == 0.5f * in[static_cast<std::size_t>(i)];
      }
      (same == kFrames ? passed : halved == kFrames ? processed : mixed).fetch_add(1);
      blocks.fetch_add(1);
    }
  });

  // Each reset waits for three more blocks: had the audio thread to wait for
  // the set-up, neither would go on.
  int resetsThatSawBlocks = 0;
  plug.onReset = [&] {
    const int until = blocks.load() + 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (blocks.load() < until && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    resetsThatSawBlocks += blocks.load() >= until ? 1 : 0;
  };
  for (int round = 0; round < 20; ++round)
  {
    ASSERT_TRUE(host->SetupProcessing(48000.0, round % 2 == 0 ? 4096 : 32));
    host->SetProcessing(false);
  }
  plug.onReset = nullptr;
  const int before = blocks.load();
  while (blocks.load() < before + 3)
    std::this_thread::yield();
  stop = true;
  audio.join();

  EXPECT_EQ(resetsThatSawBlocks, 40);
  EXPECT_GE(passed.load(), 40 * 3);
  EXPECT_GT(processed.load(), 0);
  EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
