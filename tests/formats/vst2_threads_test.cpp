// The threads real hosts use at once: audio, automation, and the host's main
// and editor threads calling the dispatcher. Run under ThreadSanitizer
// (label "threads"); nothing may race, crash or lose the restored state.
#include <atomic>
#include <thread>

#include "tests/formats/vst2_test_support.h"

namespace {

using tl_test::PlanarBuffer;
using tl_test::Vst2Instance;
using namespace vst2;

class Vst2ThreadsTest : public tl_test::Vst2ModuleTest
{
protected:
  // Processes on its own thread until stopped.
  class AudioThread
  {
  public:
    explicit AudioThread(Vst2Instance& instance)
      : mIn(tl_test::ResonantSignal<float>(2, 256 * 64, 48000.0)), mOut(2, 256 * 64)
    {
      mThread = std::thread([this, &instance] {
        for (int b = 0; !mStop; ++b)
        {
          instance.Process(mIn, mOut, 256, (b % 64) * 256);
          mBlocks.fetch_add(1);
        }
      });
    }
    ~AudioThread() { Stop(); }
    void Stop()
    {
      mStop = true;
      if (mThread.joinable())
        mThread.join();
    }
    void WaitForBlocks(int count) const
    {
      const int until = mBlocks.load() + count;
      while (mBlocks.load() < until)
        std::this_thread::yield();
    }
    bool Finite() const { return tl_test::AllFinite(mOut, 2, mOut.Frames()); }

  private:
    PlanarBuffer<float> mIn;
    PlanarBuffer<float> mOut;
    std::atomic<bool> mStop{false};
    std::atomic<int> mBlocks{0};
    std::thread mThread;
  };

  static std::vector<float> Parameters(Vst2Instance& instance)
  {
    std::vector<float> values;
    for (int i = 0; i < 26; ++i)
      values.push_back(instance.GetParameter(i));
    return values;
  }
};

TEST_F(Vst2ThreadsTest, ParametersFromAnotherThreadWhileProcessing)
{
  auto instance = OpenInstance();
  instance->Resume(48000.0, 256);
  AudioThread audio(*instance);
  std::thread automation([&] {
    for (int n = 0; n < 4000; ++n)
    {
      instance->SetParameter(n % 26, static_cast<float>(n % 101) / 100.0f);
      instance->GetParameter((n + 7) % 26);
    }
  });
  // The host's main thread reads what its generic editor shows.
  for (int n = 0; n < 500; ++n)
    instance->ParamDisplay(n % 26);
  automation.join();
  audio.WaitForBlocks(4);
  audio.Stop();
  EXPECT_TRUE(audio.Finite());
}

TEST_F(Vst2ThreadsTest, ChunkSetWhileResumedAndProcessingKeepsTheChunk)
{
  auto source = OpenInstance();
  source->SetProgram(5);
  source->SetParameter(7, 0.8f);
  const std::vector<uint8_t> bank = source->GetChunk(false);
  const std::vector<uint8_t> program = source->GetChunk(true);

  auto instance = OpenInstance();
  instance->Resume(48000.0, 256);
  AudioThread audio(*instance);
  for (int round = 0; round < 20; ++round)
  {
    instance->SetProgram(round % 14);
    instance->SetParameter(round % 26, 0.5f);
    ASSERT_TRUE(instance->SetChunk(round % 2 == 0, round % 2 == 0 ? program : bank));
  }
  instance->SetProgram(5);
  ASSERT_TRUE(instance->SetChunk(false, bank));
  audio.WaitForBlocks(4);
  audio.Stop();
  EXPECT_TRUE(audio.Finite());
  EXPECT_EQ(Parameters(*instance), Parameters(*source));
  EXPECT_EQ(instance->GetChunk(false), bank);
}

TEST_F(Vst2ThreadsTest, ResumeTwiceWhileProcessing)
{
  auto instance = OpenInstance();
  instance->Resume(48000.0, 256);
  AudioThread audio(*instance);
  audio.WaitForBlocks(2);
  // The second resume with nothing changed, while audio runs.
  instance->Dispatch(effMainsChanged, 0, 1);
  instance->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  instance->Dispatch(effSetBlockSize, 0, 256);
  instance->Dispatch(effMainsChanged, 0, 1);
  audio.WaitForBlocks(4);
  audio.Stop();
  EXPECT_TRUE(audio.Finite());
}

// A resume with a new block size re-allocates the buffers while the host's
// audio thread may still call process: no block meets the change.
TEST_F(Vst2ThreadsTest, ResumeWithNewSizesWhileProcessing)
{
  auto instance = OpenInstance();
  instance->Resume(48000.0, 256);
  AudioThread audio(*instance);
  audio.WaitForBlocks(2);
  for (int round = 0; round < 60; ++round)
  {
    instance->Dispatch(effMainsChanged, 0, 0);
    instance->Dispatch(effSetSampleRate, 0, 0, nullptr, round % 2 == 0 ? 44100.0f : 48000.0f);
    instance->Dispatch(effSetBlockSize, 0, round % 3 == 0 ? 4096 : round % 3 == 1 ? 32 : 256);
    instance->Dispatch(effMainsChanged, 0, 1);
  }
  audio.WaitForBlocks(4);
  audio.Stop();
  EXPECT_TRUE(audio.Finite());
}

// Opening the editor itself is in the editor tests, which have an X server.
TEST_F(Vst2ThreadsTest, EditorCallsFromAnotherThreadThanTheCreator)
{
  auto instance = OpenInstance();
  instance->Resume(48000.0, 256);
  AudioThread audio(*instance);
  std::atomic<bool> editorDone{false};
  std::thread editor([&] {
    for (int n = 0; n < 50; ++n)
    {
      ERect* rect = nullptr;
      instance->Dispatch(effEditGetRect, 0, 0, &rect);
      instance->Dispatch(effEditIdle);
      instance->Dispatch(effEditClose);
    }
    editorDone = true;
  });
  // Meanwhile the main thread saves and switches programs.
  while (!editorDone)
  {
    instance->GetChunk(false);
    instance->SetProgram(2);
    instance->ProgramName();
  }
  editor.join();
  audio.Stop();
  EXPECT_TRUE(audio.Finite());
}

}  // namespace
