// Cost of one OnIdle as the user-interface timer runs it every 50 ms: the
// frequency list, the four analyser curves, the JSON text, its base64 form and
// the script call handed to the web view. Target: at most 1 ms. The plug-in
// first processes a few seconds of a signal with strong resonances, so dynamic
// bands are active and the filters curve has work to do. The pieces are also
// timed on their own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/resonance_suppressor.h"
#include "framework/editor_scripts.h"
#include "framework/host_interface.h"
#include "framework/web_view.h"
#include "plugin/editor_msg_tags.h"
#include "plugin/editor_payloads.h"
#include "plugin/tavrik_lumeq.h"
#include "tests/support/resonant_noise.h"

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

struct Plugin
{
  std::unique_ptr<iplug::HostInterface> host = iplug::HostInterface::Create<TavrikLumeq>("Bench Host");
  CountingWebView view;
  Plugin()
  {
    host->Open();
    host->SetupProcessing(kSampleRate, kBlock);
    tl_test::PlayResonantNoise(*host, kSampleRate, 3, 12345u);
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
