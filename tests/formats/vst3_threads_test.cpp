// The controller side and the state from a second thread while the audio
// thread processes blocks with parameter changes: run under TSan.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/formats/vst3_render.h"
#include "tests/formats/vst3_signal.h"

namespace tl_test::vst3 {
namespace {

TEST(Vst3Threads, ControllerAndStateBesideProcessing)
{
  Vst3Instance instance;
  ASSERT_TRUE(instance.Start(48000.0, 256, kSample32));
  Vst3Instance source;
  // Parameter 7 is moved on a separate instance so the state that is later restored differs from
  // the defaults.
  source.Controller().setParamNormalized(7, 0.3);
  const std::vector<uint8_t> state = source.GetState();

  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  // The audio thread feeds the same input block again and again, with fresh changes each time,
  // until done is set.
  std::thread audio([&] {
    const Signal signal = ResonantSignal(2, 256, 48000.0);
    std::vector<float> l(signal[0].begin(), signal[0].end()), r(signal[1].begin(), signal[1].end());
    std::vector<float> outL(256), outR(256);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {outL.data(), outR.data()};
    ParameterChanges changes;
    for (int block = 0; !done.load(); ++block)
    {
      changes.Clear();
      // The changes cycle through IDs 0 to 25, sample offsets 0 to 255 and the values 0, 0.25,
      // 0.5, 0.75 and 1.
      changes.Add(static_cast<ParamID>(block % 26), block % 256, (block % 5) / 4.0);
      // Host bypass is on for 2 blocks out of every 40.
      changes.Add(0x10000, 0, block % 40 < 2 ? 1.0 : 0.0);
      // Every eleventh block has zero frames, so empty blocks are mixed in with full ones.
      instance.Process(in, out, 2, block % 11 == 0 ? 0 : 256, &changes);
      // A plain store is enough because only this thread writes blocks.
      blocks.store(block + 1);
    }
  });

  // Waits until 20 blocks have run, so the controller calls below overlap processing that is
  // already under way.
  while (blocks.load() < 20)
    std::this_thread::yield();
  IEditController& controller = instance.Controller();
  String128 text{};
  for (int i = 0; i < 300; ++i)
  {
    const auto id = static_cast<ParamID>(i % 26);
    // Values go from 0 to 1 in steps of 1/8.
    controller.setParamNormalized(id, (i % 9) / 8.0);
    EXPECT_GE(controller.getParamNormalized(id), 0.0);
    controller.getParamStringByValue(id, controller.getParamNormalized(id), text);
    ParameterInfo info{};
    // Indices run from 0 to 26, one more than the IDs 0 to 25 written just above.
    controller.getParameterInfo(i % 27, info);
    if (i % 10 == 0)
    {
      // The state is restored on every tenth round and read back on the fifth round of each ten.
      EXPECT_EQ(instance.SetState(state), kResultOk);
    }
    if (i % 10 == 5)
    {
      EXPECT_FALSE(instance.GetState().empty());
    }
  }
  const int during = blocks.load();
  done = true;
  audio.join();
  // Checks that processing kept going while the controller work ran.
  EXPECT_GT(blocks.load(), during);
}

// Hosts call setupProcessing (and setProcessing) again while they keep
// processing: the buffers change under no block.
TEST(Vst3Threads, SetUpAgainWhileBlocksRun)
{
  Vst3Instance instance;
  ASSERT_TRUE(instance.Start(48000.0, 256, kSample32));
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    const Signal signal = ResonantSignal(2, 1024, 48000.0);
    std::vector<float> l(signal[0].begin(), signal[0].end()), r(signal[1].begin(), signal[1].end());
    std::vector<float> outL(1024), outR(1024);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (int block = 0; !done.load(); ++block)
    {
      // Every third block uses all 1024 frames, more than the 64 and 512 maxima that the set-up
      // calls below sometimes set.
      instance.Process(in, out, 2, block % 3 == 0 ? 1024 : 256);
      // Only the left channel is checked. Any NaN or infinity clears finite, and it stays cleared.
      for (const float x : outL)
        if (!std::isfinite(x))
          finite = false;
      blocks.fetch_add(1);
    }
  });
  while (blocks.load() < 5)
    std::this_thread::yield();
  IAudioProcessor& processor = instance.Processor();
  for (int round = 0; round < 60; ++round)
  {
    // The maximum block size cycles through 4096, 64 and 512, and the sample rate alternates
    // between 48000 and 44100.
    ProcessSetup setup{kRealtime, kSample32, round % 3 == 0 ? 4096 : round % 3 == 1 ? 64 : 512,
                       round % 2 == 0 ? 48000.0 : 44100.0};
    EXPECT_EQ(processor.setupProcessing(setup), kResultOk);
    // Processing is switched off every fourth round and on in the other rounds.
    processor.setProcessing(round % 4 != 0);
  }
  const int during = blocks.load();
  // Three more blocks after the last set-up show that the audio thread kept running through it.
  while (blocks.load() < during + 3)
    std::this_thread::yield();
  done = true;
  audio.join();
  EXPECT_TRUE(finite.load());
}

}  // namespace
}  // namespace tl_test::vst3
