// The editor view in a host's X11 window under a private X server: the helper
// embeds its window in ours while the host's run loop (timer and descriptor
// handler) drives it, and it goes away again, ten times over.
#include <gtest/gtest.h>

#include <poll.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <functional>
#include <thread>
#include <vector>

#include "tests/editor/editor_typing.h"
#include "tests/editor/page_preset_picker.h"
#include "tests/editor/x_test_display.h"
#include "tests/formats/vst3_test_host.h"

namespace tl_test::vst3 {
namespace {

// The host's window frame and run loop, driven by the test on its own thread.
class HostFrame final : public IPlugFrame, public linux_ui::IRunLoop
{
public:
  tresult TL_VST3_CALL queryInterface(const TUID queriedIid, void** obj) override
  {
    if (FUnknown::kIid.Matches(queriedIid) || IPlugFrame::kIid.Matches(queriedIid))
      *obj = static_cast<IPlugFrame*>(this);
    else if (linux_ui::IRunLoop::kIid.Matches(queriedIid))
      *obj = static_cast<linux_ui::IRunLoop*>(this);
    else
      *obj = nullptr;
    return *obj ? kResultOk : kNoInterface;
  }
  uint32 TL_VST3_CALL addRef() override { return 1; }
  uint32 TL_VST3_CALL release() override { return 1; }

  tresult TL_VST3_CALL resizeView(IPlugView* view, ViewRect* newSize) override
  {
    resizes.push_back(*newSize);
    return view->onSize(newSize);  // as hosts do: the window follows, then the view hears of it
  }

  tresult TL_VST3_CALL registerEventHandler(linux_ui::IEventHandler* handler, FileDescriptor fd) override
  {
    mHandlers.push_back({handler, fd});
    return kResultOk;
  }
  tresult TL_VST3_CALL unregisterEventHandler(linux_ui::IEventHandler* handler) override
  {
    std::erase_if(mHandlers, [&](const Handler& h) { return h.handler == handler; });
    return kResultOk;
  }
  tresult TL_VST3_CALL registerTimer(linux_ui::ITimerHandler* handler, TimerInterval ms) override
  {
    mTimers.push_back({handler, std::chrono::milliseconds(ms), std::chrono::steady_clock::now()});
    return kResultOk;
  }
  tresult TL_VST3_CALL unregisterTimer(linux_ui::ITimerHandler* handler) override
  {
    std::erase_if(mTimers, [&](const Timer& t) { return t.handler == handler; });
    return kResultOk;
  }

  std::size_t Registrations() const { return mHandlers.size() + mTimers.size(); }

  // Runs the loop until done() or the time is up; whether done() came true.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
  {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
      if (done())
        return true;
      std::vector<pollfd> fds;
      for (const Handler& h : mHandlers)
        fds.push_back({h.fd, POLLIN, 0});
      ::poll(fds.data(), fds.size(), 10);
      for (std::size_t i = 0; i < fds.size() && i < mHandlers.size(); ++i)
        if (fds[i].revents != 0)
          mHandlers[i].handler->onFDIsSet(fds[i].fd);
      const auto now = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < mTimers.size(); ++i)
        if (now - mTimers[i].last >= mTimers[i].interval)
        {
          mTimers[i].last = now;
          mTimers[i].handler->onTimer();
        }
    }
    return done();
  }

  std::vector<ViewRect> resizes;

private:
  struct Handler
  {
    linux_ui::IEventHandler* handler;
    int fd;
  };
  struct Timer
  {
    linux_ui::ITimerHandler* handler;
    std::chrono::milliseconds interval;
    std::chrono::steady_clock::time_point last;
  };
  std::vector<Handler> mHandlers;
  std::vector<Timer> mTimers;
};

// Windows the helper has put inside ours.
int ChildWindows(unsigned long window)
{
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return -1;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, window, &root, &parent, &children, &count);
  if (children)
    XFree(children);
  XCloseDisplay(display);
  return static_cast<int>(count);
}

class Vst3Editor : public ::testing::Test
{
protected:
  XvfbServer server;
  Vst3Instance instance;
  HostFrame frame;

  IPlugView* CreateView()
  {
    IPlugView* view = instance.Controller().createView("editor");
    EXPECT_NE(view, nullptr);
    return view;
  }
};

TEST_F(Vst3Editor, OpensInTheHostWindowAndClosesTenTimes)
{
  ASSERT_TRUE(server.Running());
  for (int round = 0; round < 10; ++round)
  {
    SCOPED_TRACE(round);
    PlainXWindow window(1080, 720);
    IPlugView* view = CreateView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(window.Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(frame.Registrations(), 2u);  // the timer and the descriptor handler
    EXPECT_TRUE(frame.RunUntil([&] { return ChildWindows(window.Id()) > 0; }, std::chrono::seconds(30)));
    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(frame.Registrations(), 0u);
    EXPECT_TRUE(frame.RunUntil([&] { return ChildWindows(window.Id()) == 0; }, std::chrono::seconds(10)));
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
  }
}

TEST_F(Vst3Editor, SizeWithinTheConfiguredLimits)
{
  IPlugView* view = CreateView();
  ASSERT_NE(view, nullptr);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right - size.left, 1080);
  EXPECT_EQ(size.bottom - size.top, 720);
  EXPECT_EQ(view->canResize(), kResultFalse);
  struct Case
  {
    int width, height, expectedWidth, expectedHeight;
  };
  for (const Case& c : {Case{100, 100, 360, 240}, Case{5000, 5000, 3240, 2160}, Case{800, 600, 800, 600}})
  {
    ViewRect rect{10, 20, 10 + c.width, 20 + c.height};
    ASSERT_EQ(view->checkSizeConstraint(&rect), kResultTrue);
    EXPECT_EQ(rect.right - rect.left, c.expectedWidth);
    EXPECT_EQ(rect.bottom - rect.top, c.expectedHeight);
  }
  ViewRect huge{0, 0, 9000, 9000};
  ASSERT_EQ(view->onSize(&huge), kResultOk);
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right, 3240);
  EXPECT_EQ(size.bottom, 2160);
  EXPECT_TRUE(frame.resizes.empty());  // the host's own resize is not sent back to it
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(1), "HWND"), kResultFalse);
  EXPECT_EQ(view->release(), 0u);
  EXPECT_EQ(instance.Controller().createView("other"), nullptr);
}

// Hosts hand reversed and extreme rectangles; sides are taken without overflow
// and the result stays a rectangle of a size within the limits.
TEST_F(Vst3Editor, ExtremeRectanglesStayWithinTheLimits)
{
  IPlugView* view = CreateView();
  ASSERT_NE(view, nullptr);
  constexpr int32 kMax = std::numeric_limits<int32>::max();
  constexpr int32 kMin = std::numeric_limits<int32>::min();
  struct Case
  {
    ViewRect rect;
    int expectedWidth, expectedHeight;
  };
  for (const Case& c : {Case{{kMax, kMax, kMin, kMin}, 360, 240}, Case{{kMin, kMin, kMax, kMax}, 3240, 2160},
                        Case{{kMax, 0, kMax, 800}, 360, 800}, Case{{kMax - 100, kMin, kMax, kMin + 500}, 360, 500},
                        Case{{0, 0, -1, -1}, 360, 240}})
  {
    SCOPED_TRACE(::testing::Message() << c.rect.left << " " << c.rect.top << " " << c.rect.right << " " << c.rect.bottom);
    ViewRect rect = c.rect;
    ASSERT_EQ(view->checkSizeConstraint(&rect), kResultTrue);
    EXPECT_EQ(std::int64_t{rect.right} - rect.left, c.expectedWidth);
    EXPECT_EQ(std::int64_t{rect.bottom} - rect.top, c.expectedHeight);
    rect = c.rect;
    ASSERT_EQ(view->onSize(&rect), kResultOk);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, c.expectedWidth);
    EXPECT_EQ(size.bottom - size.top, c.expectedHeight);
  }
  EXPECT_EQ(view->release(), 0u);
}

// Ardour's and Audacity's plug-in windows under a real window manager: the host
// keeps the keyboard on a focus window of its own. Keys the host forwards
// belong to the page only while the user edits in it.
TEST_F(Vst3Editor, TypingInAGtkHostsWindowReachesThePageAndNoKeyTheHost)
{
  ASSERT_TRUE(server.Running());
  ASSERT_TRUE(server.StartWindowManager()) << "openbox did not start";
  GtkLikeHostWindow host(1080, 720);
  const auto pump = [&] {
    frame.RunUntil([] { return false; }, std::chrono::milliseconds(5));
    host.Sync();
  };
  ASSERT_TRUE(host.Activate(pump)) << "the window manager did not focus the host";
  IPlugView* view = CreateView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.EditorParent()), kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_EQ(view->onKeyDown(u'7', 0, 0), kResultFalse);

  ASSERT_TRUE(ClickIntoField(host, kGainReductionField, pump));
  // The page has the keyboard: a key the host forwards now is the page's.
  EXPECT_TRUE(PumpUntil(pump, [&] { return view->onKeyDown(u'\r', 0, 0) == kResultTrue; }));
  EXPECT_EQ(view->onKeyUp(u'\r', 0, 0), kResultTrue);
  host.PressKeys({"Escape"});
  host.ClickHeader(500, GtkLikeHostWindow::kHeaderHeight / 2);
  EXPECT_TRUE(PumpUntil(pump, [&] { return view->onKeyDown(u'\t', 0, 0) == kResultFalse; }));

  TypeIntoTheEditor(host, pump, [&](int index) { return instance.Normalized(static_cast<ParamID>(index)); });
  ASSERT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

// Ardour hides a plug-in's window rather than closing the editor: the
// editor's own window is unmapped with it, so the page draws nothing, and is
// mapped again when the host shows its window.
TEST_F(Vst3Editor, AHiddenHostWindowUnmapsTheEditorUntilShownAgain)
{
  GtkLikeHostWindow host(1080, 720);
  const auto pump = [&] {
    frame.RunUntil([] { return false; }, std::chrono::milliseconds(5));
    host.Sync();
  };
  IPlugView* view = CreateView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.EditorParent()), kPlatformTypeX11EmbedWindowID), kResultOk);
  ASSERT_TRUE(PumpUntil(pump, [&] { return host.EditorMapped(); }));
  host.Hide();
  EXPECT_TRUE(PumpUntil(pump, [&] { return !host.EditorMapped(); })) << "the hidden editor stays mapped";
  host.Show();
  EXPECT_TRUE(PumpUntil(pump, [&] { return host.EditorMapped(); })) << "the editor did not come back";
  ASSERT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

// A preset loaded in the page (LOAD, then Vocals focus from the list) reaches
// the host on its run loop: restartComponent(kParamValuesChanged), after
// which the controller reads the preset's values.
TEST_F(Vst3Editor, PresetLoadedInThePageIsToldToTheHost)
{
  ASSERT_TRUE(server.Running());
  Vst3Instance reference;
  reference.Controller().setParamNormalized(0x10001, 4.0 / 13.0);  // Vocals focus
  PlainXWindow window(1080, 720);
  IPlugView* view = CreateView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(window.Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
  const auto runUntil = [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return frame.RunUntil([&] {
      window.Sync();
      return done();
    }, limit);
  };
  const auto restarted = [&] {
    const std::vector<int32> restarts = instance.Handler().Restarts();
    return std::find(restarts.begin(), restarts.end(), kParamValuesChanged) != restarts.end();
  };
  ASSERT_TRUE(tl_test::PickFactoryPresetInPage(window, 4, runUntil, restarted));
  for (ParamID id = 0; id < 26; ++id)
    EXPECT_EQ(instance.Normalized(id), reference.Normalized(id)) << id;
  EXPECT_DOUBLE_EQ(instance.Normalized(0x10001), 4.0 / 13.0);
  view->removed();
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

// Hosts may call the controller from another thread than the one that runs
// the editor; the page hears of every call without a race (run under TSan).
TEST_F(Vst3Editor, ControllerCallsFromAnotherThreadWhileTheEditorRuns)
{
  ASSERT_TRUE(server.Running());
  Vst3Instance source;
  source.Controller().setParamNormalized(7, 0.3);
  const std::vector<uint8_t> state = source.GetState();
  PlainXWindow window(1080, 720);
  IPlugView* view = CreateView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(window.Id()), kPlatformTypeX11EmbedWindowID), kResultOk);

  std::atomic<bool> done{false};
  std::thread host([&] {
    IEditController& controller = instance.Controller();
    for (int n = 0; n < 400; ++n)
    {
      controller.setParamNormalized(static_cast<ParamID>(n % 26), (n % 9) / 8.0);
      if (n % 50 == 0)
      {
        EXPECT_EQ(instance.SetState(state), kResultOk);
      }
      if (n % 50 == 25)
        controller.setParamNormalized(0x10001, (n % 14) / 13.0);
      if (n % 10 == 5)
      {
        EXPECT_FALSE(instance.GetState().empty());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
  });
  // The host's user-interface thread runs the editor meanwhile.
  EXPECT_TRUE(frame.RunUntil([&] { return done.load(); }, std::chrono::seconds(120)));
  host.join();
  view->removed();
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

}  // namespace
}  // namespace tl_test::vst3
