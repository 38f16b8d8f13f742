// The engine in steady state: stereo 48 kHz in blocks of 512, noise plus
// steady sine resonances. Reports "x_realtime" (seconds of audio processed per
// second of CPU) and the mean number of active bands; and the cost of one set
// of the four analyser curves at 256 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/resonance_suppressor.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;
constexpr int kSignalSeconds = 8;

struct Settings {
  int numFilters;
  int numSines;
  Dsp::GlidePath path;
  Dsp::SeriesLanes lanes = Dsp::widestSeriesLanes();
};

// Sines log-spaced from 250 Hz to 9 kHz, far enough apart (Q 8 claims
// f +- f/16) for each to get its own band, over white noise.
std::vector<double> MakeSignal(int numSines, std::uint32_t seed) {
  const std::size_t n = static_cast<std::size_t>(kRate) * kSignalSeconds;
  std::vector<double> out(n);
  for (double& v : out) {
    seed = seed * 1664525u + 1013904223u;
    v = 0.05 * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
  }
  const double ratio = std::pow(9000.0 / 250.0, 1.0 / (numSines - 1));
  for (int s = 0; s < numSines; ++s) {
    const double w = 6.283185307179586 * 250.0 * std::pow(ratio, s) / kRate;
    const double amplitude = 0.04 + 0.01 * (s % 3);
    for (std::size_t i = 0; i < n; ++i) out[i] += amplitude * std::sin(w * static_cast<double>(i) + s);
  }
  return out;
}

class EngineRun {
 public:
  explicit EngineRun(const Settings& s) : left_(MakeSignal(s.numSines, 1)), right_(MakeSignal(s.numSines, 2)) {
    engine_.SetFftSize(8192);
    engine_.SetSampleRate(kRate);
    engine_.SetGlidePath(s.path);
    engine_.SetSeriesLanes(s.lanes);
    // The plug-in's defaults.
    engine_.SetAveragingBins(10);
    engine_.SetLowerLimit(50);
    engine_.SetUpperLimit(10000);
    engine_.SetNumFilters(s.numFilters);
    engine_.SetFiltersQ(8.0);
    engine_.SetAttack(100);
    engine_.SetRelease(1000);
    engine_.SetGainReduction(0.5);
    for (int b = 0; b < 2 * kRate / kBlock; ++b) Block();  // bands settle
  }

  void Block() {
    const std::size_t start = position_;
    std::copy_n(left_.begin() + static_cast<std::ptrdiff_t>(start), kBlock, l_);
    std::copy_n(right_.begin() + static_cast<std::ptrdiff_t>(start), kBlock, r_);
    double* buffers[] = {l_, r_};
    engine_.Process(buffers, kBlock);
    position_ += kBlock;
    if (position_ + kBlock > left_.size()) position_ = 0;
  }

  int ActiveBands() const {
    int n = 0;
    for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) n += engine_.GetBand(i).IsActive() ? 1 : 0;
    return n;
  }

  ResonanceSuppressor& Engine() { return engine_; }
  const double* Left() const { return l_; }

 private:
  ResonanceSuppressor engine_;
  std::vector<double> left_, right_;
  std::size_t position_ = 0;
  double l_[kBlock] = {};
  double r_[kBlock] = {};
};

void BM_EngineProcess(benchmark::State& state, Settings settings) {
  EngineRun run(settings);
  double activeSum = 0.0;
  for (auto _ : state) {
    run.Block();
    benchmark::DoNotOptimize(run.Left());
    activeSum += run.ActiveBands();
  }
  const double blocks = static_cast<double>(state.iterations());
  state.counters["x_realtime"] = benchmark::Counter(blocks * kBlock / kRate, benchmark::Counter::kIsRate);
  state.counters["active_bands"] = activeSum / blocks;
}

constexpr auto kFast = Dsp::GlidePath::Fast;
constexpr auto kLiteral = Dsp::GlidePath::Literal;
// The band loop's widths side by side: "fast" runs the widest the processor
// has, "four" at most four bands to a register, "two" two bands per pass,
// "scalar" one band after the other.
constexpr auto kFour = Dsp::SeriesLanes::Four;
constexpr auto kTwo = Dsp::SeriesLanes::Two;
constexpr auto kScalar = Dsp::SeriesLanes::Scalar;
// No band may cut: what the FIFO, the analysis and the assignment cost alone.
BENCHMARK_CAPTURE(BM_EngineProcess, analysis_only, Settings{0, 30, kFast})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, defaults_fast, Settings{20, 30, kFast})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, defaults_four, Settings{20, 30, kFast, kFour})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, defaults_two, Settings{20, 30, kFast, kTwo})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, defaults_scalar, Settings{20, 30, kFast, kScalar})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, defaults_literal, Settings{20, 30, kLiteral})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, filters50_fast, Settings{50, 30, kFast})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, filters50_literal, Settings{50, 30, kLiteral})->Unit(benchmark::kMicrosecond);
// Enough resonances to keep all 50 bands busy.
BENCHMARK_CAPTURE(BM_EngineProcess, filters50_sines60_fast, Settings{50, 60, kFast})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, filters50_sines60_four, Settings{50, 60, kFast, kFour})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, filters50_sines60_two, Settings{50, 60, kFast, kTwo})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineProcess, filters50_sines60_literal, Settings{50, 60, kLiteral})
    ->Unit(benchmark::kMicrosecond);

void BM_FourCurves(benchmark::State& state, Settings settings) {
  EngineRun run(settings);
  ResonanceSuppressor& engine = run.Engine();
  const std::vector<double> freqs = engine.MakeLogFrequencies(256, 20.0, 20000.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.RawCurve(256, freqs));
    benchmark::DoNotOptimize(engine.SmoothCurve(256, freqs));
    benchmark::DoNotOptimize(engine.FiltersCurve(256, freqs));
    benchmark::DoNotOptimize(engine.EqCurve(256, freqs));
  }
  state.counters["active_bands"] = run.ActiveBands();
}
BENCHMARK_CAPTURE(BM_FourCurves, defaults, Settings{20, 30, kFast})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FourCurves, filters50_sines60, Settings{50, 60, kFast})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
