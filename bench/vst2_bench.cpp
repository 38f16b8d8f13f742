// One audio block through TavrikLumeq.so as a VST2 host calls it: loaded with
// our test host, processReplacing (32-bit) or processDoubleReplacing, stereo
// at 48 kHz, with the bands active on a resonant signal.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/formats/plugin_module.h"
#include "tests/formats/vst2_test_host.h"
#include "tests/formats/resonant_signal.h"

namespace {

template <class Sample>
void BM_Vst2Block(benchmark::State& state)
{
  // Keep the benchmark away from the user's own settings folder.
  const auto settings = std::filesystem::temp_directory_path() / "tl_vst2_bench";
  std::filesystem::create_directories(settings);
  tl_test::SetEnvironment("XDG_CONFIG_HOME", settings.string());
  std::string error;
  const auto module = tl_test::PluginModule::Load(TL_VST2_MODULE, error);
  if (!module)
  {
    state.SkipWithError(error.c_str());
    return;
  }
  auto instance = tl_test::Vst2Instance::Open(*module);
  const int frames = static_cast<int>(state.range(0));
  constexpr double kRate = 48000.0;
  instance->Resume(kRate, frames);

  // Two seconds, looped; the first pass wakes the bands up.
  auto in = tl_test::ResonantSignal<Sample>(2, 96000, kRate);
  tl_test::PlanarBuffer<Sample> out(2, 96000);
  const int blocks = 96000 / frames;
  int block = 0;
  for (; block < blocks; ++block)
    instance->Process(in, out, frames, block * frames);
  for (auto _ : state)
  {
    instance->Process(in, out, frames, (block++ % blocks) * frames);
    benchmark::ClobberMemory();
  }
  state.counters["x real time"] = benchmark::Counter(static_cast<double>(frames) / kRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
  instance.reset();
}

BENCHMARK_TEMPLATE(BM_Vst2Block, float)->Arg(64)->Arg(512);
BENCHMARK_TEMPLATE(BM_Vst2Block, double)->Arg(64)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
