// Cost of the host interface's audio path around a plug-in that does nothing:
// 32-bit to 64-bit conversion, buffer clearing and the copy back.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/host_interface.h"

namespace {

class PassThroughPlug final : public iplug::IPlug
{
public:
  static iplug::Config MakeConfig()
  {
    iplug::Config config;
    config.channelIOStr = "1-1 2-2";
    config.pluginName = "PassThrough";
    return config;
  }
  explicit PassThroughPlug(const iplug::InstanceInfo& info) : IPlug(info, MakeConfig()) {}
};

void BM_HostProcessFloatStereo(benchmark::State& state)
{
  const int frames = static_cast<int>(state.range(0));
  constexpr double kSampleRate = 48000.0;
  auto host = iplug::HostInterface::Create<PassThroughPlug>("Bench Host");
  host->SetupProcessing(kSampleRate, frames);
  std::vector<float> left(static_cast<std::size_t>(frames), 0.25f), right(left), outLeft(left), outRight(left);
  const float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  for (auto _ : state)
  {
    host->ProcessFloat(inputs, 2, outputs, 2, frames);
    benchmark::DoNotOptimize(outLeft.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
  // Seconds of audio per second of processing.
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) / kSampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HostProcessFloatStereo)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
