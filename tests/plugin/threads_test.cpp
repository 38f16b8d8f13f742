// The audio thread processes while the host automates from its own thread
// and the user-interface thread restores states, recalls presets and saves
// and loads user presets. Run under ThreadSanitizer (label "threads").
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "plugin_test_support.h"
#include "test_signals.h"

namespace {

TEST_F(OpenedPluginTest, ProcessingWhileParametersStatesAndPresetsChange)
{
  constexpr int kBlock = 256;
  constexpr int kBlocks = 1500;
  ASSERT_TRUE(mHost->SetupProcessing(48000.0, kBlock));
  const StereoSignal in(kBlock * 16, 48000.0);
  iplug::IByteChunk savedState;
  mHost->GetStateChunk(savedState);
  ASSERT_TRUE(Plug().SaveUserPreset("Threaded"));

  std::atomic<bool> audioDone{false};
  std::thread audio([&] {
    std::vector<double> outL(kBlock), outR(kBlock);
    double* outs[2] = {outL.data(), outR.data()};
    for (int b = 0; b < kBlocks; ++b)
    {
      const int offset = (b % 16) * kBlock;
      const double* ins[2] = {in.left.data() + offset, in.right.data() + offset};
      mHost->ProcessDouble(ins, 2, outs, b % 5 == 0 ? 1 : 2, kBlock);
    }
    audioDone = true;
  });

  std::thread automation([&] {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (!audioDone)
    {
      mHost->SetParameterNormalized(static_cast<int>(unit(random) * static_cast<double>(kNumParams)),
                                    unit(random));
      std::this_thread::yield();
    }
  });

  // This thread is the host's user-interface thread.
  int round = 0;
  while (!audioDone)
  {
    switch (round++ % 6)
    {
      case 0: mHost->SetStateChunk(savedState); break;
      case 1: mHost->SetProgram(round % 14); break;
      case 2: Plug().RestorePreset("Wideband fixer"); break;
      case 3: Plug().LoadUserPreset("Threaded"); break;
      case 4:
      {
        iplug::IByteChunk bank;
        mHost->GetBankChunk(bank);
        break;
      }
      default: mHost->TickTimer(); break;
    }
  }
  audio.join();
  automation.join();
  EXPECT_GT(round, 0);
}

}  // namespace
