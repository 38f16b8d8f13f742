// The editor through the VST2 opcodes, in a private X server: opened into a
// plain X11 window from another thread than the one that created the
// instance, while audio runs and the host's main thread saves and switches
// programs; closed by the host, by a second open, and by effClose alone.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/editor/child_processes.h"
#include "tests/editor/editor_typing.h"
#include "tests/editor/page_preset_picker.h"
#include "tests/editor/scoped_environment.h"
#include "tests/editor/x_test_display.h"
#include "tests/formats/vst2_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using tl_test::PlanarBuffer;
using tl_test::Vst2Instance;
using namespace vst2;

class Vst2EditorTest : public tl_test::Vst2ModuleTest
{
protected:
  static void SetUpTestSuite()
  {
    sServer = std::make_unique<tl_test::XvfbServer>();
    Vst2ModuleTest::SetUpTestSuite();
  }
  static void TearDownTestSuite()
  {
    Vst2ModuleTest::TearDownTestSuite();
    sServer.reset();
  }
  void SetUp() override { ASSERT_TRUE(sServer && sServer->Running()) << "Xvfb did not start"; }

  // The host's idle calls for a while, as its window thread makes them.
  static void IdleFor(Vst2Instance& instance, std::chrono::milliseconds time)
  {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until)
    {
      instance.Dispatch(effEditIdle);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // The host's idle calls until done() holds or the time is up.
  static bool IdleUntil(Vst2Instance& instance, tl_test::PlainXWindow& window, const std::function<bool()>& done,
                        std::chrono::milliseconds limit)
  {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
      if (std::chrono::steady_clock::now() > until)
        return false;
      instance.Dispatch(effEditIdle);
      window.Sync();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // One round of a GTK host's window thread: the plug-in's idle call, then the host's own events.
  static std::function<void()> HostIdle(Vst2Instance& instance, tl_test::GtkLikeHostWindow& host)
  {
    return [&instance, &host] {
      instance.Dispatch(effEditIdle);
      host.Sync();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
  }

  static void* WindowPointer(const tl_test::PlainXWindow& window)
  {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window.Id()));
  }

  static inline std::unique_ptr<tl_test::XvfbServer> sServer;
};

TEST_F(Vst2EditorTest, OpensOnAnotherThreadWhileAudioRunsAndTheHostSaves)
{
  auto instance = OpenInstance();
  instance->Resume(48000.0, 256);
  tl_test::PlainXWindow window(1080, 720);

  std::atomic<bool> stop{false};
  std::thread audio([&] {
    auto in = tl_test::ResonantSignal<float>(2, 256 * 32, 48000.0);
    PlanarBuffer<float> out(2, 256 * 32);
    for (int b = 0; !stop; ++b)
    {
      instance->Process(in, out, 256, (b % 32) * 256);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::atomic<intptr_t> opened{-1};
  std::thread editor([&] {
    ERect* rect = nullptr;
    instance->Dispatch(effEditGetRect, 0, 0, &rect);
    opened = instance->Dispatch(effEditOpen, 0, 0, WindowPointer(window));
    IdleFor(*instance, std::chrono::milliseconds(2500));
    instance->Dispatch(effEditClose);
  });
  while (opened.load() < 0)
    std::this_thread::yield();
  for (int round = 0; round < 40; ++round)
  {
    instance->GetChunk(false);
    instance->SetProgram(round % 14);
    instance->SetParameter(7, 0.6f);
    window.Sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  editor.join();
  stop = true;
  audio.join();
  EXPECT_EQ(opened.load(), 1);
}

TEST_F(Vst2EditorTest, ReopensIntoAnotherWindowAndClosesWithTheEffect)
{
  auto instance = OpenInstance();
  tl_test::PlainXWindow first(1080, 720);
  tl_test::PlainXWindow second(1080, 720);
  ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, WindowPointer(first)), 1);
  IdleFor(*instance, std::chrono::milliseconds(500));
  // A second open without a close moves the editor.
  ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, WindowPointer(second)), 1);
  IdleFor(*instance, std::chrono::milliseconds(500));
  ERect* rect = nullptr;
  ASSERT_EQ(instance->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(rect->right, 1080);
  EXPECT_EQ(rect->bottom, 720);
  // effClose with the editor still open ends the helper too.
  instance.reset();
}

// Ardour's and Audacity's plug-in windows under a real window manager: the host
// keeps the keyboard on a focus window of its own.
TEST_F(Vst2EditorTest, TypingInAGtkHostsWindowReachesThePageAndNoKeyTheHost)
{
  ASSERT_TRUE(sServer->StartWindowManager()) << "openbox did not start";
  auto instance = OpenInstance();
  tl_test::GtkLikeHostWindow host(1080, 720);
  const auto idle = HostIdle(*instance, host);
  ASSERT_TRUE(host.Activate(idle)) << "the window manager did not focus the host";
  ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(host.EditorParent()))), 1);
  tl_test::TypeIntoTheEditor(host, idle, [&](int index) { return static_cast<double>(instance->GetParameter(index)); });
  instance->Dispatch(effEditClose);
}

// Ardour hides a plug-in's window rather than closing the editor: the
// editor's own window is unmapped with it, so the page draws nothing, and is
// mapped again when the host shows its window.
TEST_F(Vst2EditorTest, AHiddenHostWindowUnmapsTheEditorUntilShownAgain)
{
  auto instance = OpenInstance();
  tl_test::GtkLikeHostWindow host(1080, 720);
  const auto idle = HostIdle(*instance, host);
  ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(host.EditorParent()))), 1);
  ASSERT_TRUE(tl_test::PumpUntil(idle, [&] { return host.EditorMapped(); }));
  host.Hide();
  EXPECT_TRUE(tl_test::PumpUntil(idle, [&] { return !host.EditorMapped(); })) << "the hidden editor stays mapped";
  host.Show();
  EXPECT_TRUE(tl_test::PumpUntil(idle, [&] { return host.EditorMapped(); })) << "the editor did not come back";
  instance->Dispatch(effEditClose);
}

// A host started from its own bundle (Ardour's) puts its private glib first on
// LD_LIBRARY_PATH: the helper starts without it, and closing the editor leaves
// no helper behind.
TEST_F(Vst2EditorTest, OpensInABundledHostAndLeavesNoHelperBehind)
{
  tl_test::TempFolder bundle("tl_vst2_bundle");
  std::ofstream(bundle.Path() / "libglib-2.0.so.0") << "not a library";
  tl_test::ScopedEnvironment bundled({{"LD_LIBRARY_PATH", bundle.Path().string()}}, {"PREBUNDLE_ENV"});
  auto instance = OpenInstance();
  tl_test::GtkLikeHostWindow host(1080, 720);
  const auto idle = HostIdle(*instance, host);
  const std::vector<pid_t> before = tl_test::ChildrenNamed("tavriklumeq-editor");
  ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(host.EditorParent()))), 1);
  std::vector<pid_t> helpers = tl_test::ChildrenNamed("tavriklumeq-editor");
  std::erase_if(helpers, [&](pid_t pid) { return std::find(before.begin(), before.end(), pid) != before.end(); });
  ASSERT_EQ(helpers.size(), 1u);
  EXPECT_TRUE(tl_test::PumpUntil(idle, [&] { return host.EditorMapped(); })) << "the helper did not start";
  instance->Dispatch(effEditClose);
  EXPECT_TRUE(tl_test::PumpUntil(idle, [&] { return tl_test::ProcessState(helpers[0]) == 0; }))
    << "the helper was not reaped";
}

// A preset loaded in the page (LOAD, then Vocals focus from the list) reaches
// the host at once: an audioMasterAutomate per changed value and one
// audioMasterUpdateDisplay, and getParameter reads the preset's values.
TEST_F(Vst2EditorTest, PresetLoadedInThePageIsToldToTheHost)
{
  auto instance = OpenInstance();
  instance->Resume(48000.0, 256);
  auto reference = OpenInstance();
  reference->SetProgram(4);  // Vocals focus
  tl_test::PlainXWindow window(1080, 720);
  ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, WindowPointer(window)), 1);
  const auto idleUntil = [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return IdleUntil(*instance, window, done, limit);
  };
  const auto updated = [&] {
    const auto calls = instance->HostCalls();
    return std::any_of(calls.begin(), calls.end(),
                       [](const tl_test::Vst2HostCall& call) { return call.opcode == audioMasterUpdateDisplay; });
  };
  ASSERT_TRUE(tl_test::PickFactoryPresetInPage(window, 4, idleUntil, updated));

  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(instance->GetParameter(i), reference->GetParameter(i)) << i;
  std::vector<int> automated;
  for (const tl_test::Vst2HostCall& call : instance->HostCalls())
  {
    if (call.opcode != audioMasterAutomate)
      continue;
    EXPECT_EQ(call.opt, reference->GetParameter(call.index)) << call.index;
    automated.push_back(call.index);
  }
  // Averaging 30, limits 100 and 8000 Hz, attack 50 ms, release 3000 ms, 25 %, band 4 moved.
  for (const int i : {0, 1, 2, 5, 6, 7, 21, 22, 23})
    EXPECT_NE(std::find(automated.begin(), automated.end(), i), automated.end()) << i;
  instance->Dispatch(effEditClose);
}

}  // namespace
