// Cost of one analyser frame as OnIdle builds it every 50 ms: the frequency
// list, the four curves, the JSON text, its base64 form and the script call.
// Target: at most 1 ms per frame. The engine first runs a few seconds of a
// signal with strong resonances, so dynamic bands are active and the filters
// curve has work to do. Pieces are timed on their own as well.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "framework/editor_scripts.h"
#include "plugin/editor_msg_tags.h"
#include "plugin/editor_payloads.h"

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBlock = 512;

// Noise with three loud partials: peaks for the band pool to catch.
void RunSignal(ResonanceSuppressor& engine, int seconds)
{
  std::vector<double> left(kBlock), right(kBlock);
  double* channels[] = {left.data(), right.data()};
  std::uint32_t seed = 12345u;
  long long n = 0;
  for (int block = 0; block < seconds * kSampleRate / kBlock; ++block)
  {
    for (int i = 0; i < kBlock; ++i, ++n)
    {
      seed = seed * 1664525u + 1013904223u;
      const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
      const double t = static_cast<double>(n) / kSampleRate;
      double tones = 0.0;
      for (const double hz : {180.0, 1200.0, 4500.0})
        tones += 0.3 * std::sin(2.0 * std::numbers::pi * hz * t);
      left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)] = 0.05 * noise + tones;
    }
    engine.Process(channels, kBlock);
  }
}

struct Engine
{
  ResonanceSuppressor engine;
  Engine()
  {
    engine.SetFftSize(8192);
    engine.SetSampleRate(kSampleRate);
    engine.SetChannels(2);
    engine.SetNumFilters(20);
    engine.SetFiltersQ(8.0);
    engine.SetAveragingBins(10);
    RunSignal(engine, 3);
  }
};

Engine& Shared()
{
  static Engine shared;
  return shared;
}

void BM_AnalyserFrameWhole(benchmark::State& state)
{
  ResonanceSuppressor& engine = Shared().engine;
  for (auto _ : state)
  {
    const std::string json = tl::WriteAnalyserFrame(tl::SampleAnalyserFrame(engine));
    std::string script =
      iplug::FormatSAMFD(kMsgTagAnalyserFrame, reinterpret_cast<const uint8_t*>(json.data()),
                         static_cast<int>(json.size()));
    benchmark::DoNotOptimize(script);
  }
  state.SetLabel("frequency list + 4 curves + JSON + base64 + script");
}
BENCHMARK(BM_AnalyserFrameWhole)->Unit(benchmark::kMicrosecond);

void BM_AnalyserFrameCurves(benchmark::State& state)
{
  ResonanceSuppressor& engine = Shared().engine;
  for (auto _ : state)
  {
    tl::AnalyserFrame frame = tl::SampleAnalyserFrame(engine);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_AnalyserFrameCurves)->Unit(benchmark::kMicrosecond);

void BM_AnalyserFrameJson(benchmark::State& state)
{
  const tl::AnalyserFrame frame = tl::SampleAnalyserFrame(Shared().engine);
  for (auto _ : state)
  {
    std::string json = tl::WriteAnalyserFrame(frame);
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_AnalyserFrameJson)->Unit(benchmark::kMicrosecond);

void BM_AnalyserFrameScript(benchmark::State& state)
{
  const std::string json = tl::WriteAnalyserFrame(tl::SampleAnalyserFrame(Shared().engine));
  for (auto _ : state)
  {
    std::string script =
      iplug::FormatSAMFD(kMsgTagAnalyserFrame, reinterpret_cast<const uint8_t*>(json.data()),
                         static_cast<int>(json.size()));
    benchmark::DoNotOptimize(script);
  }
  state.counters["json_bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_AnalyserFrameScript)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
