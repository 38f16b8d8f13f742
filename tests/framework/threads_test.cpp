#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
