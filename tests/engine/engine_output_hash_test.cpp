// The whole engine's output, bit for bit: a hash of every output sample of
// fixed-seed runs, the same for every width of the band loop. Faster code
// paths must leave these unchanged; a change of the arithmetic shows here
// first. The values hold for glibc's libm (pow, sinh and log feed the band
// designs).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "engine_test_support.h"

namespace {

struct HashCase {
  const char* name;
  int sampleRate;
  int channels;
  int numFilters;
  int numSines;
  bool mixedBlocks;     // block lengths from 1 to 1500 instead of 512
  bool changeSettings;  // Q, attack and release move during the run
  std::uint64_t hash;
};

const HashCase kCases[] = {
    {"Defaults", 48000, 2, 20, 30, false, false, 0x032ac6e93a088b96ull},
    {"FiftyFiltersSixtySines", 48000, 2, 50, 60, false, false, 0x8fca1e86dbb2efc0ull},
    {"MixedBlocks", 48000, 2, 20, 30, true, false, 0xe7d6767aac55bec8ull},
    {"SettingsMove", 44100, 2, 30, 40, false, true, 0x7976f575306d9cfeull},
    {"Mono", 44100, 1, 20, 30, true, false, 0x191e7287f086c3a7ull},
};

// FNV-1a over the bytes of the samples.
class Fnv1a {
 public:
  void Add(const double* x, int n) {
    const auto* p = reinterpret_cast<const unsigned char*>(x);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) * sizeof(double); ++i) {
      hash_ ^= p[i];
      hash_ *= 0x100000001B3ull;
    }
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t RunEngine(const HashCase& c, Dsp::SeriesLanes lanes) {
  ResonanceSuppressor engine;
  engine.SetSeriesLanes(lanes);
  engine.SetFftSize(8192);
  engine.SetSampleRate(c.sampleRate);
  engine.SetChannels(c.channels);
  engine.SetAveragingBins(10);
  engine.SetNumFilters(c.numFilters);
  engine.SetFiltersQ(8.0);
  engine.SetGainReduction(0.5);

  // Sines log-spaced from 250 Hz to 9 kHz over noise, a little different on
  // each channel.
  std::vector<engine_test::Sine> sines[2];
  const double ratio = std::pow(9000.0 / 250.0, 1.0 / (c.numSines - 1));
  for (int s = 0; s < c.numSines; ++s) {
    const double hz = 250.0 * std::pow(ratio, s);
    sines[0].push_back({hz, 0.04 + 0.01 * (s % 3)});
    sines[1].push_back({hz * 1.001, 0.04 + 0.01 * ((s + 1) % 3)});
  }
  engine_test::Noise noise[2] = {engine_test::Noise(11), engine_test::Noise(12)};

  const int mixed[] = {512, 1, 700, 64, 1500, 3, 333, 1024, 100, 7, 256, 1441};
  const int numBlocks = 300;
  std::vector<double> buffers[2];
  long long time = 0;
  Fnv1a hash;
  for (int b = 0; b < numBlocks; ++b) {
    const int n = c.mixedBlocks ? mixed[b % (sizeof mixed / sizeof mixed[0])] : 512;
    if (c.changeSettings && b % 50 == 25) {
      engine.SetFiltersQ(4.0 + (b / 50));
      engine.SetAttack(20 + 10 * (b / 50));
      engine.SetRelease(300 + 100 * (b / 50));
    }
    for (int ch = 0; ch < 2; ++ch) {
      buffers[ch].resize(static_cast<std::size_t>(n));
      engine_test::Synthesize(buffers[ch].data(), n, time, c.sampleRate, sines[ch], &noise[ch], 0.05);
    }
    time += n;
    double* channels[] = {buffers[0].data(), buffers[1].data()};
    engine.Process(channels, n);
    for (int ch = 0; ch < c.channels; ++ch) hash.Add(buffers[ch].data(), n);
  }
  return hash.Value();
}

const char* LanesName(Dsp::SeriesLanes lanes) {
  switch (lanes) {
    case Dsp::SeriesLanes::Scalar: return "Scalar";
    case Dsp::SeriesLanes::Two: return "Two";
    case Dsp::SeriesLanes::Four: return "Four";
    case Dsp::SeriesLanes::Eight: return "Eight";
  }
  return "?";
}

class EngineOutputHash : public testing::TestWithParam<std::tuple<HashCase, Dsp::SeriesLanes>> {};

TEST_P(EngineOutputHash, MatchesTheRecordedRun) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "the recorded hashes come from glibc's libm";
#endif
  const auto& [c, lanes] = GetParam();
  if (!Dsp::supportsSeriesLanes(lanes)) GTEST_SKIP() << "the processor lacks these lanes";
  const std::uint64_t hash = RunEngine(c, lanes);
  EXPECT_EQ(hash, c.hash) << std::hex << "0x" << hash;
}

INSTANTIATE_TEST_SUITE_P(Runs, EngineOutputHash,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(Dsp::SeriesLanes::Scalar, Dsp::SeriesLanes::Two,
                                                          Dsp::SeriesLanes::Four, Dsp::SeriesLanes::Eight)),
                         [](const testing::TestParamInfo<std::tuple<HashCase, Dsp::SeriesLanes>>& p) {
                           return std::string(std::get<0>(p.param).name) + LanesName(std::get<1>(p.param));
                         });

}  // namespace
