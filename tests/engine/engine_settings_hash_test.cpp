// Whole-engine output, bit for bit: the engine runs musical input at a few
// settings and the output samples and the four curves are reduced to one
// 64-bit hash each. A change that moves a single bit of the output changes
// the hash; speed work and fault mends must leave these as they are.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "engine_test_support.h"

namespace {

// FNV-1a over the bit patterns of doubles.
class Hash {
 public:
  void Add(double v) {
    auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i, bits >>= 8) {
      value_ ^= bits & 0xFFu;
      value_ *= 0x100000001B3ull;
    }
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

struct PreEq {
  double hz, gainDb, q;
};

struct Case {
  const char* name;
  int rate;
  int channels;
  int averagingBins, lowerHz, upperHz, numFilters;
  double filtersQ;
  int attackMs, releaseMs;
  double gainReduction;
  PreEq preEq[4];
  std::vector<engine_test::Sine> notes;  // left; the right channel is detuned by 0.3 %
  std::uint64_t outputHash;
  std::uint64_t curvesHash;
};

constexpr PreEq kDefaultPreEq[4] = {{400, 0, 1}, {1000, 0, 1}, {3000, 0, 1}, {6000, 0, 1}};

// A chord, each note with its first six harmonics below topHz.
std::vector<engine_test::Sine> Chord(std::initializer_list<double> roots, double topHz) {
  std::vector<engine_test::Sine> out;
  for (const double root : roots)
    for (int h = 1; h <= 6 && h * root < topHz; ++h) out.push_back({h * root, 0.25 / h});
  return out;
}

void RunCase(const Case& c, Hash& output, Hash& curves) {
  ResonanceSuppressor engine;
  engine.SetFftSize(8192);
  engine.SetSampleRate(c.rate);
  engine.SetChannels(c.channels);
  engine.SetAveragingBins(c.averagingBins);
  engine.SetLowerLimit(c.lowerHz);
  engine.SetUpperLimit(c.upperHz);
  engine.SetNumFilters(c.numFilters);
  engine.SetFiltersQ(c.filtersQ);
  engine.SetAttack(c.attackMs);
  engine.SetRelease(c.releaseMs);
  engine.SetGainReduction(c.gainReduction);
  for (int b = 0; b < 4; ++b) {
    engine.SetPreEqFreq(b, c.preEq[b].hz);
    engine.SetPreEqGain(b, c.preEq[b].gainDb);
    engine.SetPreEqQ(b, c.preEq[b].q);
  }
  std::vector<engine_test::Sine> right = c.notes;
  for (auto& s : right) s.hz *= 1.003;

  // Ragged blocks, so glides and analyses fall across block edges.
  static constexpr int kBlocks[] = {512, 256, 100, 1024, 7, 480, 2048, 333};
  engine_test::Noise noise[2] = {engine_test::Noise{11}, engine_test::Noise{12}};
  std::vector<double> buffers[2];
  long long time = 0;
  const long long total = static_cast<long long>(c.rate);
  for (int b = 0; time < total; ++b) {
    const int n = kBlocks[b % std::size(kBlocks)];
    for (int ch = 0; ch < c.channels; ++ch) {
      buffers[ch].resize(static_cast<std::size_t>(n));
      engine_test::Synthesize(buffers[ch].data(), n, time, c.rate, ch == 0 ? c.notes : right, &noise[ch], 0.02);
    }
    double* channels[] = {buffers[0].data(), buffers[1].data()};
    engine.Process(channels, n);
    time += n;
    for (int ch = 0; ch < c.channels; ++ch)
      for (const double v : buffers[ch]) {
        ASSERT_TRUE(std::isfinite(v)) << c.name << " block " << b;
        output.Add(v);
      }
  }
  const std::vector<double> freqs = engine.MakeLogFrequencies(256, 20.0, 20000.0);
  for (const auto& curve : {engine.RawCurve(256, freqs), engine.SmoothCurve(256, freqs),
                            engine.FiltersCurve(256, freqs), engine.EqCurve(256, freqs)})
    for (const double v : curve) curves.Add(v);
}

TEST(EngineSettingsHash, MusicalInputGivesTheSameBitsAsBefore) {
#ifdef _WIN32
  // The hashes are those of the Linux build: the Windows C library's pow,
  // sinh and sine round differently in the last bits. The engine's behaviour
  // there is checked with tolerances by the other engine tests.
  GTEST_SKIP() << "hashes of the Linux build";
#endif
  const Case cases[] = {
      {"plug-in defaults, 44.1 kHz stereo", 44100, 2, 10, 50, 10000, 20, 8.0, 100, 1000, 0.5,
       {kDefaultPreEq[0], kDefaultPreEq[1], kDefaultPreEq[2], kDefaultPreEq[3]},
       Chord({220.0, 277.2, 329.6}, 12000.0), 0x6ca9055d2ba11148ull, 0x6203267a7eef4088ull},
      {"48 kHz mono, pre-EQ tilted, 50 filters", 48000, 1, 3, 20, 16000, 50, 4.0, 10, 300, 1.0,
       {{150, 6, 0.5}, {900, -6, 2}, {2500, 12, 5}, {9000, -18, 1}},
       Chord({110.0, 164.8}, 20000.0), 0xf0d4ed0642b2d884ull, 0x4af02ac3c56bb934ull},
      {"96 kHz stereo, wide range, Q 12", 96000, 2, 50, 20, 20000, 30, 12.0, 1000, 5000, 0.8,
       {{20, 18, 0.5}, {20000, -18, 5}, {5000, 3, 1}, {12000, 0, 1}},
       Chord({196.0, 246.9, 293.7, 392.0}, 40000.0), 0x43010541f9716d98ull, 0x2917cc12f7885c30ull},
      // A tone 25 Hz below Nyquist at Q 1: its band's bandwidth term is large
      // but finite; a pre-EQ band 20 Hz below Nyquist likewise.
      {"22.05 kHz stereo, Q 1, a tone just below Nyquist", 22050, 2, 10, 50, 20000, 20, 1.0, 100, 1000, 0.5,
       {{400, 0, 1}, {1000, -3, 1}, {11005, 3, 1}, {6000, 0, 1}},
       {{11000.0, 0.4}, {440.0, 0.3}, {1320.0, 0.1}}, 0xfdc687a900d2a426ull, 0xcc7b41b44b2b0c3eull},
      {"32 kHz mono, Q 2, pre-EQ near Nyquist", 32000, 1, 10, 50, 20000, 20, 2.0, 100, 1000, 0.5,
       {{15980, 6, 1}, {1000, 0, 1}, {3000, 0, 1}, {6000, 0, 1}},
       Chord({261.6, 392.0}, 16000.0), 0x8838fbc371e54394ull, 0x28fe77a5cdfb623eull},
  };
  for (const Case& c : cases) {
    Hash output, curves;
    RunCase(c, output, curves);
    EXPECT_EQ(output.Value(), c.outputHash) << c.name << std::hex << ": 0x" << output.Value();
    EXPECT_EQ(curves.Value(), c.curvesHash) << c.name << std::hex << ": 0x" << curves.Value();
  }
}

}  // namespace
