// Cost per sample of the band-shelf filter as the engine runs it: a new gain
// target every block (512 samples, and 64 to show the cost per block), so a
// glide (one coefficient set-up per sample) is always running. Reported as
// ns per channel and sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/rbj.h"
#include "engine/dsp/smoothed_filter_design.h"

namespace {

using BandShelfFilter = Dsp::SmoothedFilterDesign<Dsp::RBJ::Design::BandShelf, 1, Dsp::DirectFormII>;

constexpr int kTransition = 1323;  // 30 ms at 44.1 kHz

std::vector<double> noise(int count, std::uint32_t seed) {
  std::vector<double> out(static_cast<std::size_t>(count));
  for (double& v : out) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
  }
  return out;
}

void setUp(BandShelfFilter& f) {
  Dsp::Params p;
  p[0] = 44100;
  p[1] = 1000;
  p[2] = -6;
  p[3] = 1.142156429781392;
  f.setParams(p);
}

// A new cut every block, as a dynamic band gets one.
double gainForBlock(std::int64_t block) { return -6.0 - 0.5 * static_cast<double>(block % 9); }

void reportPerSample(benchmark::State& state, std::int64_t samplesPerIteration) {
  const auto samples = static_cast<double>(state.iterations() * samplesPerIteration);
  state.SetItemsProcessed(state.iterations() * samplesPerIteration);
  state.counters["ns_per_sample"] =
      benchmark::Counter(samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BandShelfGlide(benchmark::State& state, Dsp::GlidePath path) {
  const int block = static_cast<int>(state.range(0));
  BandShelfFilter f(kTransition);
  f.setGlidePath(path);
  setUp(f);
  std::vector<double> buffer = noise(block, 1);
  double* channels[] = {buffer.data()};
  std::int64_t blockIndex = 0;
  for (auto _ : state) {
    f.setParamById(Dsp::idGain, gainForBlock(++blockIndex));
    f.process(block, channels);
    benchmark::DoNotOptimize(buffer.data());
  }
  reportPerSample(state, block);
}
BENCHMARK_CAPTURE(BM_BandShelfGlide, literal, Dsp::GlidePath::Literal)->Arg(512)->Arg(64);
BENCHMARK_CAPTURE(BM_BandShelfGlide, exact, Dsp::GlidePath::Exact)->Arg(512)->Arg(64);
BENCHMARK_CAPTURE(BM_BandShelfGlide, fast, Dsp::GlidePath::Fast)->Arg(512)->Arg(64);

// Two channels whose objects get the same gains: one shared set-up per sample.
void BM_BandShelfGlidePair(benchmark::State& state, Dsp::GlidePath path) {
  const int block = static_cast<int>(state.range(0));
  BandShelfFilter left(kTransition);
  BandShelfFilter right(kTransition);
  left.setGlidePath(path);
  right.setGlidePath(path);
  setUp(left);
  setUp(right);
  std::vector<double> l = noise(block, 1);
  std::vector<double> r = noise(block, 2);
  std::int64_t blockIndex = 0;
  for (auto _ : state) {
    const double gain = gainForBlock(++blockIndex);
    left.setParamById(Dsp::idGain, gain);
    right.setParamById(Dsp::idGain, gain);
    Dsp::processPair(left, right, block, l.data(), r.data());
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  }
  reportPerSample(state, 2 * block);
}
BENCHMARK_CAPTURE(BM_BandShelfGlidePair, exact, Dsp::GlidePath::Exact)->Arg(512)->Arg(64);
BENCHMARK_CAPTURE(BM_BandShelfGlidePair, fast, Dsp::GlidePath::Fast)->Arg(512)->Arg(64);

// Several bands in series, every one gliding, as the engine's active bands
// run: by pairs (two lanes: both channels of a band in one register) or four
// or eight bands side by side in one or two registers. ns per band, channel
// and sample.
void BM_BandShelfSeries(benchmark::State& state, Dsp::SeriesLanes lanes) {
  const int numBands = static_cast<int>(state.range(0));
  const int block = 512;
  if (!Dsp::supportsSeriesLanes(lanes)) {
    state.SkipWithError("the processor lacks these lanes");
    return;
  }
  std::vector<BandShelfFilter> firsts(static_cast<std::size_t>(numBands), BandShelfFilter(kTransition));
  std::vector<BandShelfFilter> seconds = firsts;
  std::vector<BandShelfFilter*> firstPointers, secondPointers;
  for (int i = 0; i < numBands; ++i) {
    setUp(firsts[static_cast<std::size_t>(i)]);
    setUp(seconds[static_cast<std::size_t>(i)]);
    firstPointers.push_back(&firsts[static_cast<std::size_t>(i)]);
    secondPointers.push_back(&seconds[static_cast<std::size_t>(i)]);
  }
  std::vector<double> l = noise(block, 1);
  std::vector<double> r = noise(block, 2);
  std::int64_t blockIndex = 0;
  for (auto _ : state) {
    ++blockIndex;
    for (int i = 0; i < numBands; ++i) {
      // Never the set-up's gain: every band glides in every block.
      const double gain = gainForBlock(blockIndex + i) - 0.25;
      firstPointers[static_cast<std::size_t>(i)]->setParamById(Dsp::idGain, gain);
      secondPointers[static_cast<std::size_t>(i)]->setParamById(Dsp::idGain, gain);
    }
    if (Dsp::seriesWidth(lanes) >= 4) {
      const int perPass = 2 * Dsp::seriesWidth(lanes);
      for (int i = 0; i < numBands; i += perPass) {
        const int take = std::min(perPass, numBands - i);
        BandShelfFilter::processSeriesSideBySide(lanes, firstPointers.data() + i, secondPointers.data() + i, take,
                                                 block, l.data(), r.data());
      }
    } else {
      for (int i = 0; i + 1 < numBands; i += 2) {
        BandShelfFilter::processSeries(*firstPointers[static_cast<std::size_t>(i)],
                                       *secondPointers[static_cast<std::size_t>(i)],
                                       *firstPointers[static_cast<std::size_t>(i + 1)],
                                       *secondPointers[static_cast<std::size_t>(i + 1)], block, l.data(), r.data());
      }
    }
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  }
  reportPerSample(state, 2 * block * numBands);
}
BENCHMARK_CAPTURE(BM_BandShelfSeries, two, Dsp::SeriesLanes::Two)->Arg(4)->Arg(8)->Arg(24);
BENCHMARK_CAPTURE(BM_BandShelfSeries, four, Dsp::SeriesLanes::Four)->Arg(4)->Arg(8)->Arg(24);
BENCHMARK_CAPTURE(BM_BandShelfSeries, eight, Dsp::SeriesLanes::Eight)->Arg(8)->Arg(16)->Arg(48);

// No glide: the biquad step alone.
void BM_BandShelfSteady(benchmark::State& state) {
  constexpr int kBlock = 512;
  BandShelfFilter f(kTransition);
  setUp(f);
  std::vector<double> buffer = noise(kBlock, 1);
  double* channels[] = {buffer.data()};
  for (auto _ : state) {
    f.process(kBlock, channels);
    benchmark::DoNotOptimize(buffer.data());
  }
  reportPerSample(state, kBlock);
}
BENCHMARK(BM_BandShelfSteady);

// One literal band-shelf set-up, its inputs hidden from the optimiser.
void BM_BandShelfSetup(benchmark::State& state) {
  Dsp::RBJ::BandShelf design;
  double sampleRate = 44100.0;
  double frequency = 1000.0;
  double bandwidth = 1.142156429781392;
  double gain = -6.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sampleRate);
    benchmark::DoNotOptimize(frequency);
    benchmark::DoNotOptimize(bandwidth);
    design.setup(sampleRate, frequency, gain, bandwidth);
    gain -= 1e-6;
    benchmark::DoNotOptimize(design);
  }
  reportPerSample(state, 1);
}
BENCHMARK(BM_BandShelfSetup);

}  // namespace

BENCHMARK_MAIN();
