// Measures the editor in its helper process (WebKitGTK) against the real plug-in
// with audio running: time from opening to the first drawn analyser frame, the
// page's time per analyser frame, and the plug-in side's cost per timer tick.
// Not a test: figures depend on the machine. Needs an X display:
//   xvfb-run -a build/release/bench/editor_helper_bench [--frames N] [--hold SECONDS] [--plain-parent] [--hide SECONDS]
// --hold keeps the window open (frames every 50 ms) for a look or an outside measurement.
// --hide SECONDS embeds the editor in a host's window and measures the CPU the
// helper and its web processes use while that window is shown and while it is
// hidden, SECONDS each. Closing the editor is timed in every run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <poll.h>

#include "formats/editor/editor_session.h"
#include "plugin/tavrik_lumeq.h"
#include "tests/editor/child_processes.h"
#include "tests/editor/x_test_display.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Quantiles
{
  double median, p90;
};

Quantiles Of(std::vector<double> v)
{
  if (v.empty())
    return {0, 0};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 9 / 10)]};
}

class Audio
{
public:
  explicit Audio(iplug::HostInterface& host) : mHost(host), mThread([this] { Run(); }) {}
  ~Audio()
  {
    mStop = true;
    mThread.join();
  }

private:
  void Run()
  {
    constexpr int kBlock = 512;
    std::vector<float> in(kBlock), out(kBlock), out2(kBlock);
    const float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out2.data()};
    std::uint32_t seed = 1;
    long long n = 0;
    auto next = Clock::now();
    while (!mStop)
    {
      for (int i = 0; i < kBlock; ++i, ++n)
      {
        seed = seed * 1664525u + 1013904223u;
        const double t = static_cast<double>(n) / 48000.0;
        in[static_cast<std::size_t>(i)] = static_cast<float>(
          0.05 * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0) + 0.3 * std::sin(2 * 3.14159265 * 1200 * t) +
          0.2 * std::sin(2 * 3.14159265 * 180 * t));
      }
      mHost.ProcessFloat(inputs, 2, outputs, 2, kBlock);
      next += std::chrono::microseconds(10667);
      std::this_thread::sleep_until(next);
    }
  }

  iplug::HostInterface& mHost;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

}  // namespace

int main(int argc, char** argv)
{
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int frames = 300;
  double holdSeconds = 0.0;
  bool plainParent = false;
  double hideSeconds = 0.0;
  for (int i = 1; i < argc; ++i)
  {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
      frames = std::max(10, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--hold") && i + 1 < argc)
      holdSeconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--plain-parent"))
      plainParent = true;
    else if (!std::strcmp(argv[i], "--hide") && i + 1 < argc)
      hideSeconds = std::max(1.0, std::atof(argv[++i]));
    else
    {
      std::fprintf(stderr, "usage: %s [--frames N] [--hold SECONDS] [--plain-parent] [--hide SECONDS]\n", argv[0]);
      return 2;
    }
  }
  if (!std::getenv("DISPLAY"))
  {
    std::fprintf(stderr, "no DISPLAY: run under xvfb-run -a\n");
    return 2;
  }
  tl_test::TempFolder config("tl_editor_bench");
  ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);

  auto host = iplug::HostInterface::Create<TavrikLumeq>("Bench Host");
  host->Open();
  host->SetupProcessing(48000.0, 512);
  host->SetProcessing(true);
  Audio audio(*host);
  std::unique_ptr<tl_test::PlainXWindow> parent;
  std::unique_ptr<tl_test::GtkLikeHostWindow> hostWindow;
  if (hideSeconds > 0)
    hostWindow = std::make_unique<tl_test::GtkLikeHostWindow>(1080, 720);
  else if (plainParent)
    parent = std::make_unique<tl_test::PlainXWindow>(1080, 720);
  const unsigned long parentId = hostWindow ? hostWindow->EditorParent() : parent ? parent->Id() : 0;

  const auto opened = Clock::now();
  auto session = tl::editor::EditorSession::Open(*host, parentId);
  if (!session)
    return 1;
  auto pumpUntil = [&](auto done, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done() && session->Alive() && Clock::now() < deadline)
    {
      pollfd watch{session->EventFd(), POLLIN, 0};
      ::poll(&watch, 1, 5);
      session->Pump();
      if (parent)
        parent->Sync();
      if (hostWindow)
        hostWindow->Sync();
    }
    return done();
  };
  if (!pumpUntil([&] { return session->PageLoaded(); }, std::chrono::seconds(60)))
  {
    std::fprintf(stderr, "the page did not load\n");
    return 1;
  }
  const auto loaded = Clock::now();
  // First drawn frame: the chart holds an analyser frame and two animation frames have passed.
  auto firstFrame = session->EvaluateAndWait(R"(
    while (!(document.freqChart.data.datasets[0].data.length > 0))
      await new Promise((r) => setTimeout(r, 5));
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return true;)", std::chrono::seconds(30));
  const auto drawn = Clock::now();
  if (!firstFrame)
    return 1;
  std::printf("editor open -> page loaded: %.1f ms; -> first analyser frame drawn: %.1f ms\n", Ms(loaded - opened),
              Ms(drawn - opened));

  // The page keeps the last analyser frames it received, to draw them again below.
  session->EvaluateAndWait(R"(
    window.__tl = {frames: 0, kept: []};
    const samfd = window.SAMFD;
    window.SAMFD = function (tag, size, text) {
      samfd(tag, size, text);
      if (tag === 90) { __tl.kept[__tl.frames % 8] = text; __tl.frames++; } };
    return true;)", std::chrono::seconds(10));

  // The plug-in side: every pump timed (the ticking ones run the timer, OnIdle's frame and its send).
  std::vector<double> pumpCosts;
  double pumpTotalUs = 0.0;
  const auto liveEnd = Clock::now() + std::chrono::milliseconds(50LL * frames);
  while (Clock::now() < liveEnd && session->Alive())
  {
    pollfd watch{session->EventFd(), POLLIN, 0};
    ::poll(&watch, 1, 5);
    const auto t0 = Clock::now();
    session->Pump();
    const double us = Ms(Clock::now() - t0) * 1000.0;
    pumpCosts.push_back(us);
    pumpTotalUs += us;
  }
  const auto received = session->EvaluateAndWait("return __tl.frames;", std::chrono::seconds(10));
  if (!received)
    return 1;
  // Each tick sends one analyser frame, so the frames the page received count the ticks.
  const std::size_t ticks = std::max<std::size_t>(1, std::stoul(*received));
  std::sort(pumpCosts.begin(), pumpCosts.end());
  const double slowest = pumpCosts.empty() ? 0.0 : pumpCosts.back();
  std::vector<double> tickingPumps(pumpCosts.end() - static_cast<std::ptrdiff_t>(std::min(ticks, pumpCosts.size())),
                                   pumpCosts.end());
  const Quantiles tick = Of(tickingPumps);
  std::printf("plug-in side (%zu pumps, %zu ticks): all pumping %.1f us per tick; the %zu slowest pumps (the ticks) "
              "median %.1f us p90 %.1f us, slowest %.1f us\n",
              pumpCosts.size(), ticks, pumpTotalUs / static_cast<double>(ticks), tickingPumps.size(), tick.median,
              tick.p90, slowest);

  // The page's time per frame: merge one of the kept frames, redraw the chart and rasterise it.
  // The page's clock is coarsened to whole milliseconds, so each sample is the mean of a run of
  // kRun frames drawn back to back (as tests/page/measure-frame.mjs does in Chromium).
  constexpr int kRun = 5;
  const auto sampled = session->EvaluateAndWait(R"(
    const canvas = document.getElementById('spectrum-view').getContext('2d');
    const frames = __tl.kept.map((text) => JSON.parse(base64ToText(text)));
    const draw = (i) => { mergeAnalyserFrame(frames[i % frames.length]); redrawChart(); canvas.getImageData(0, 0, 1, 1); };
    const samples = [];
    for (let s = 0, i = 0; s < )" + std::to_string(frames) + R"(; s++) {
      const t0 = performance.now();
      for (let k = 0; k < )" + std::to_string(kRun) + R"(; k++) draw(i++);
      samples.push((performance.now() - t0) / )" + std::to_string(kRun) + R"();
    }
    return samples;)", std::chrono::seconds(600));
  if (!sampled)
    return 1;
  const Quantiles frame = Of(nlohmann::json::parse(*sampled).get<std::vector<double>>());
  std::printf("page frame (merge + chart redraw + raster) at 1080x720, %d samples of %d frames: median %.2f ms p90 %.2f ms\n",
              frames, kRun, frame.median, frame.p90);

  if (holdSeconds > 0)
    pumpUntil([] { return false; }, std::chrono::milliseconds(static_cast<long long>(holdSeconds * 1000)));

  if (hostWindow)
  {
    const auto span = std::chrono::milliseconds(static_cast<long long>(hideSeconds * 1000));
    // Percent of one core the helper and its web processes use while the host pumps for `span`.
    const auto cpuPercent = [&] {
      const double before = tl_test::CpuSecondsOfTree(session->HelperPid());
      const auto start = Clock::now();
      pumpUntil([] { return false; }, span);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      return 100.0 * (tl_test::CpuSecondsOfTree(session->HelperPid()) - before) / seconds;
    };
    const double shown = cpuPercent();
    hostWindow->Hide();
    if (!pumpUntil([&] { return !session->HostWindowShown(); }, std::chrono::seconds(10)))
    {
      std::fprintf(stderr, "the helper did not see its window hidden\n");
      return 1;
    }
    const double hidden = cpuPercent();
    hostWindow->Show();
    const auto showing = Clock::now();
    const std::uint64_t sent = session->ScriptsSent();
    pumpUntil([&] { return session->HostWindowShown() && session->ScriptsSent() > sent; }, std::chrono::seconds(10));
    std::printf("helper and web processes, %.0f s each: %.1f %% of a core shown, %.1f %% hidden; "
                "shown again -> first frame sent: %.1f ms\n",
                hideSeconds, shown, hidden, Ms(Clock::now() - showing));
  }

  const pid_t helper = session->HelperPid();
  const auto closing = Clock::now();
  session.reset();
  const auto closed = Clock::now();
  while (tl_test::ProcessState(helper) != 0 && Clock::now() - closed < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::printf("closing the editor: %.2f ms on the host's thread; the helper gone and reaped %.1f ms later\n",
              Ms(closed - closing), Ms(Clock::now() - closed));
  return 0;
}
