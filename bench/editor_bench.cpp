// Cost of one OnIdle as the user-interface timer runs it every 50 ms: the
// frequency list, the four analyser curves, the JSON text, its base64 form and
// the script call handed to the web view. Target: at most 1 ms. The plug-in
// first processes a few seconds of a signal with strong resonances, so dynamic
// bands are active and the filters curve has work to do. The pieces are also
// timed on their own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "framework/editor_scripts.h"
#include "framework/host_interface.h"
#include "framework/web_view.h"
#include "plugin/editor_msg_tags.h"
#include "plugin/editor_payloads.h"
#include "plugin/tavrik_lumeq.h"

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int kBlock = 512;

// A web view that only counts what it is given.
class CountingWebView final : public iplug::IWebView
{
public:
  void LoadHTML(const char*) override {}
  void EvaluateJavaScript(const char* script) override { bytes += std::char_traits<char>::length(script); }
  void EnableScroll(bool) override {}
  void Resize(int, int) override {}
  std::size_t bytes = 0;
};

// Noise with three loud partials: peaks for the band pool to catch.
void PlayAudio(iplug::HostInterface& host, int seconds)
{
  std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
  const float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  std::uint32_t seed = 12345u;
  long long n = 0;
  for (int block = 0; block < seconds * static_cast<int>(kSampleRate) / kBlock; ++block)
  {
    for (std::size_t i = 0; i < kBlock; ++i, ++n)
    {
      seed = seed * 1664525u + 1013904223u;
      const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
      const double t = static_cast<double>(n) / kSampleRate;
      double tones = 0.0;
      for (const double hz : {180.0, 1200.0, 4500.0})
        tones += 0.3 * std::sin(2.0 * std::numbers::pi * hz * t);
      left[i] = right[i] = static_cast<float>(0.05 * noise + tones);
    }
    host.ProcessFloat(inputs, 2, outputs, 2, kBlock);
  }
}

struct Plugin
{
  std::unique_ptr<iplug::HostInterface> host = iplug::HostInterface::Create<TavrikLumeq>("Bench Host");
  CountingWebView view;
  Plugin()
  {
    host->Open();
    host->SetupProcessing(kSampleRate, kBlock);
    PlayAudio(*host, 3);
    host->OpenEditor(view);
    host->EditorContentLoaded(true);
  }
  ~Plugin() { host->CloseEditor(); }
  // The curves are read through the plug-in's engine, as OnIdle reads them.
  ResonanceSuppressor& Engine() { return const_cast<ResonanceSuppressor&>(static_cast<TavrikLumeq&>(host->Plug()).GetEngine()); }
};

Plugin& Shared()
{
  static Plugin shared;
  return shared;
}

void BM_OnIdle(benchmark::State& state)
{
  Plugin& plugin = Shared();
  const std::size_t before = plugin.view.bytes;
  for (auto _ : state)
    plugin.host->TickTimer();
  state.counters["script_bytes"] =
    static_cast<double>(plugin.view.bytes - before) / static_cast<double>(state.iterations());
  state.SetLabel("frequency list + 4 curves + JSON + base64 + script");
}
BENCHMARK(BM_OnIdle)->Unit(benchmark::kMicrosecond);

void BM_FrameCurves(benchmark::State& state)
{
  ResonanceSuppressor& engine = Shared().Engine();
  for (auto _ : state)
  {
    tl::AnalyserFrame frame = tl::SampleAnalyserFrame(engine);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_FrameCurves)->Unit(benchmark::kMicrosecond);

void BM_FrameJson(benchmark::State& state)
{
  const tl::AnalyserFrame frame = tl::SampleAnalyserFrame(Shared().Engine());
  for (auto _ : state)
  {
    std::string json = tl::WriteAnalyserFrame(frame);
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_FrameJson)->Unit(benchmark::kMicrosecond);

void BM_FrameScript(benchmark::State& state)
{
  const std::string json = tl::WriteAnalyserFrame(tl::SampleAnalyserFrame(Shared().Engine()));
  for (auto _ : state)
  {
    std::string script = iplug::FormatSAMFD(kMsgTagAnalyserFrame, reinterpret_cast<const uint8_t*>(json.data()),
                                            static_cast<int>(json.size()));
    benchmark::DoNotOptimize(script);
  }
  state.counters["json_bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_FrameScript)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
  // The plug-in creates its settings folder: keep it out of the user's home.
  std::string home = (std::filesystem::temp_directory_path() / "tl_editor_bench_XXXXXX").string();
  if (::mkdtemp(home.data()))
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}
