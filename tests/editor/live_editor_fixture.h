#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>

#include "formats/editor/editor_session.h"
#include "tests/plugin/plugin_test_support.h"
#include "pump_until.h"
#include "x_test_display.h"

// The real plug-in with audio running on a thread of its own, and its editor
// opened through the helper into a plain X11 window on a private X server.
class LiveEditorTest : public ::testing::Test
{
protected:
  static constexpr int kBlock = 512;
  static constexpr double kRate = 48000.0;
  // How long a test waits for something that should happen soon: generous,
  // as a loaded machine may starve the helper and its web process for seconds.
  static constexpr std::chrono::seconds kPatience{30};

  static void SetUpTestSuite() { sServer = std::make_unique<tl_test::XvfbServer>(); }
  static void TearDownTestSuite() { sServer.reset(); }

  void SetUp() override
  {
    ASSERT_TRUE(sServer && sServer->Running()) << "Xvfb did not start";
    mHost = MakeHost();
    mHost->Open();
    mHost->SetupProcessing(kRate, kBlock);
    mHost->SetProcessing(true);
    mWindow = std::make_unique<tl_test::PlainXWindow>(1080, 720);
    ASSERT_NE(mWindow->Id(), 0u);
    mAudio = std::thread([this] { PlayAudio(); });
  }

  void TearDown() override
  {
    mSession.reset();
    mStop = true;
    if (mAudio.joinable())
      mAudio.join();
    mWindow.reset();
  }

  // Noise with three partials in real time, so the analyser has something to show.
  void PlayAudio()
  {
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    const float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    std::uint32_t seed = 7;
    long long n = 0;
    auto next = std::chrono::steady_clock::now();
    while (!mStop)
    {
      for (std::size_t i = 0; i < kBlock; ++i, ++n)
      {
        seed = seed * 1664525u + 1013904223u;
        const double t = static_cast<double>(n) / kRate;
        left[i] = right[i] = static_cast<float>(0.05 * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0) +
                                                0.3 * std::sin(2.0 * 3.141592653589793 * 1200.0 * t));
      }
      mHost->ProcessFloat(inputs, 2, outputs, 2, kBlock);
      mBlocks.fetch_add(1);
      next += std::chrono::microseconds(static_cast<long long>(1e6 * kBlock / kRate));
      std::this_thread::sleep_until(next);
    }
  }

  long long Blocks() const { return mBlocks.load(); }

  // Audio keeps running: a few more blocks arrive.
  bool AudioRuns()
  {
    const long long before = Blocks();
    return PumpUntil([&] { return Blocks() >= before + 5; }, kPatience);
  }

  // The window the editor goes into.
  virtual unsigned long EditorParent() { return mWindow->Id(); }

  void Open()
  {
    mSession = tl::editor::EditorSession::Open(*mHost, EditorParent());
    ASSERT_TRUE(mSession);
  }

  // Pumps as a host's idle loop would until the page has loaded.
  bool WaitForPage(std::chrono::seconds timeout = std::chrono::seconds(60))
  {
    return PumpUntil([this] { return mSession->PageLoaded(); }, timeout);
  }

  void OpenAndWait()
  {
    Open();
    ASSERT_TRUE(WaitForPage()) << "the page did not load";
  }

  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
  {
    return tl_test::PumpUntil([this] { PumpOnce(); }, done, timeout);
  }

  // Pumps until the host's timer has ticked `ticks` more times.
  bool PumpTicks(std::uint64_t ticks)
  {
    const std::uint64_t until = mSession->Ticks() + ticks;
    return PumpUntil([&] { return mSession->Ticks() >= until; }, kPatience);
  }

  // Asks the page until `condition` (a script expression) holds.
  bool PageUntil(const std::string& condition)
  {
    return PumpUntil([&] { return Page("return Boolean(" + condition + ");") == true; }, kPatience);
  }

  void PumpFor(std::chrono::milliseconds duration)
  {
    const auto until = std::chrono::steady_clock::now() + duration;
    PumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, duration + std::chrono::seconds(1));
  }

  void PumpOnce()
  {
    if (mSession && mSession->Alive())
    {
      pollfd watch{mSession->EventFd(), POLLIN, 0};
      ::poll(&watch, 1, 10);
      mSession->Pump();
    }
    else
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SyncWindows();
  }

  // Lets the test's windows handle their events, as a host's event loop does.
  virtual void SyncWindows() { mWindow->Sync(); }

  // The centre of a page element, in the editor's coordinates.
  std::pair<int, int> Centre(const std::string& id)
  {
    const nlohmann::json box = Page("const r = document.getElementById('" + id +
                                    "').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];");
    return {box[0].get<int>(), box[1].get<int>()};
  }

  // Runs body as an async function in the page; its result as JSON (null on failure).
  nlohmann::json Page(const std::string& body)
  {
    const std::optional<std::string> text = mSession->EvaluateAndWait(body, std::chrono::seconds(20));
    if (!text)
    {
      ADD_FAILURE() << "page evaluation failed: " << body;
      return nullptr;
    }
    return nlohmann::json::parse(*text);
  }

  // The normalised value each parameter's first control shows.
  std::vector<double> PageValues()
  {
    const nlohmann::json values = Page(
      "return Array.from({length: 26}, (_, i) => { const c = GetControlByParamId(i)[0];"
      " return c && typeof c.getValue() === 'number' ? c.getValue() : null; });");
    std::vector<double> out;
    for (const auto& value : values)
      out.push_back(value.is_number() ? value.get<double>() : -1.0);
    return out;
  }

  static inline std::unique_ptr<tl_test::XvfbServer> sServer;
  ConfigHome mHome;
  std::unique_ptr<iplug::HostInterface> mHost;
  std::unique_ptr<tl_test::PlainXWindow> mWindow;
  std::unique_ptr<tl::editor::EditorSession> mSession;
  std::thread mAudio;
  std::atomic<bool> mStop{false};
  std::atomic<long long> mBlocks{0};
};

// A screenshot of an X11 window as plain pixels.
struct Screenshot
{
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  double MeanLuminance() const
  {
    double sum = 0.0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
      sum += 0.2126 * rgb[i] + 0.7152 * rgb[i + 1] + 0.0722 * rgb[i + 2];
    return rgb.empty() ? 0.0 : sum / static_cast<double>(rgb.size() / 3);
  }
  // Distinct colours among every 7th pixel: a blank or single-colour window has one or two.
  std::size_t SampledColours() const
  {
    std::vector<unsigned> seen;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3 * 7)
      seen.push_back(unsigned(rgb[i]) << 16 | unsigned(rgb[i + 1]) << 8 | rgb[i + 2]);
    std::sort(seen.begin(), seen.end());
    return static_cast<std::size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
  }
};

// Takes the window with imagemagick's import, keeps a PNG copy as a test
// artefact and returns the pixels.
Screenshot TakeScreenshot(unsigned long window, const std::string& name);
