// The whole plug-in audio path as a host drives it: 32-bit buffers, the
// plug-in's dry copy and the engine, with the bands active on a resonant signal.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "framework/host_interface.h"
#include "plugin/tavrik_lumeq.h"

namespace {

void BM_PluginProcessStereo(benchmark::State& state)
{
  // Keep the benchmark away from the user's own settings folder.
  const auto home = std::filesystem::temp_directory_path() / "tl_plugin_bench";
  std::filesystem::create_directories(home);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

  const int frames = static_cast<int>(state.range(0));
  const bool delta = state.range(1) != 0;
  constexpr double kSampleRate = 48000.0;
  auto host = iplug::HostInterface::Create<TavrikLumeq>("Bench Host");
  host->Open();
  host->SetupProcessing(kSampleRate, frames);
  host->SetParameterNormalized(kDelta, delta ? 1.0 : 0.0);

  // One second of a sine over noise, looped.
  const int total = static_cast<int>(kSampleRate);
  std::vector<float> left(static_cast<std::size_t>(total)), right(left.size());
  unsigned noise = 1;
  for (int i = 0; i < total; ++i)
  {
    noise = noise * 1664525u + 1013904223u;
    const double n = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
    const double sine = 0.5 * std::sin(6.283185307179586 * 1000.0 * i / kSampleRate);
    left[static_cast<std::size_t>(i)] = static_cast<float>(sine + 0.05 * n);
    right[static_cast<std::size_t>(i)] = static_cast<float>(0.8 * sine - 0.05 * n);
  }
  std::vector<float> outLeft(static_cast<std::size_t>(frames)), outRight(outLeft);
  float* outputs[] = {outLeft.data(), outRight.data()};
  int offset = 0;
  auto block = [&] {
    if (offset + frames > total)
      offset = 0;
    const float* inputs[] = {left.data() + offset, right.data() + offset};
    host->ProcessFloat(inputs, 2, outputs, 2, frames);
    offset += frames;
  };
  for (int i = 0; i < total / frames; ++i)
    block();  // bands wake up

  for (auto _ : state)
  {
    block();
    benchmark::DoNotOptimize(outLeft.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) / kSampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PluginProcessStereo)->Args({64, 0})->Args({512, 0})->Args({512, 1})->Args({4096, 0});

}  // namespace

BENCHMARK_MAIN();
