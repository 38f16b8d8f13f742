// The analysis transform: our real FFT (eight lanes where the processor has
// AVX2, and four) against the KissFFT real transform it replaced, on the same
// noise, for the analysis size and a smaller one.
#include <benchmark/benchmark.h>
#include <kissfft/kiss_fftr.h>

#include <complex>
#include <cstdint>
#include <vector>

#include "engine/real_fft.h"

namespace {

std::vector<float> Noise(int n) {
  std::vector<float> x(static_cast<std::size_t>(n));
  std::uint32_t seed = 7;
  for (float& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
  }
  return x;
}

void BM_RealFftOwn(benchmark::State& state, bool eightLanes) {
  if (eightLanes && !tl::RealFft::SupportsEightLanes()) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> x = Noise(n);
  std::vector<std::complex<float>> out(static_cast<std::size_t>(n / 2 + 1));
  tl::RealFft fft;
  fft.Prepare(n);
  fft.UseEightLanes(eightLanes);
  for (auto _ : state) {
    fft.Forward(x.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void BM_RealFftKiss(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> x = Noise(n);
  std::vector<kiss_fft_cpx> out(static_cast<std::size_t>(n / 2 + 1));
  kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
  for (auto _ : state) {
    kiss_fftr(cfg, x.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  kiss_fft_free(cfg);
}

BENCHMARK_CAPTURE(BM_RealFftOwn, eight_lanes, true)->Arg(8192)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RealFftOwn, four_lanes, false)->Arg(8192)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealFftKiss)->Arg(8192)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
