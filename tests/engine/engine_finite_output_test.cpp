// Finite output at every legal setting: a sweep over sample rates, "Filters
// Q", "Upper limit", pre-EQ frequencies and channel counts, with tones on the
// highest and lowest bins of the detection range and ragged block lengths.
// The output of every block and all four curves must be finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "engine_test_support.h"

namespace {

bool AllFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

TEST(EngineFiniteOutput, EveryRateQUpperLimitPreEqAndChannelCount) {
  constexpr int kRates[] = {8000, 11025, 22050, 32000, 44100, 48000, 96000, 192000, 384000};
  constexpr double kQs[] = {1, 2, 8, 12};
  constexpr int kUpperLimits[] = {20000, 10000};  // the plug-in's range end and its default
  // Pre-EQ frequency as a function of the rate: fs/2, fs/2 - 1, 20 kHz, 20 Hz.
  constexpr double kPreEqHalfRate = -1.0;
  constexpr double kPreEqBelowHalfRate = -2.0;
  constexpr double kPreEqFreqs[] = {kPreEqHalfRate, kPreEqBelowHalfRate, 20000.0, 20.0};
  // Longer than the FIFO, empty and tiny blocks among them; the long ones
  // first, so that bands are active by the time the small ones arrive.
  constexpr int kBlocks[] = {4096, 0, 1, 7, 513, 16384, 513};
  constexpr int kLowerLimit = 50;

  std::vector<double> buffers[2];
  std::vector<std::string> failures;
  // One engine per rate and channel count (building one costs more than a
  // case); the cases run one after another on it.
  for (const int rate : kRates)
    for (const int channels : {1, 2}) {
      ResonanceSuppressor engine;
      engine.SetFftSize(8192);
      engine.SetSampleRate(rate);
      engine.SetChannels(channels);
      engine.SetLowerLimit(kLowerLimit);
      engine.SetGainReduction(1.0);
      engine.SetNumFilters(50);
      long long time = 0;
      for (const double q : kQs)
        for (const int upper : kUpperLimits)
          for (const double preEqSetting : kPreEqFreqs) {
            const double preEqHz = preEqSetting == kPreEqHalfRate        ? rate / 2.0
                                   : preEqSetting == kPreEqBelowHalfRate ? rate / 2.0 - 1.0
                                                                         : preEqSetting;
            const std::string where = "fs " + std::to_string(rate) + " Q " + std::to_string(q) + " upper " +
                                      std::to_string(upper) + " pre-EQ " + std::to_string(preEqHz) + " Hz, " +
                                      std::to_string(channels) + " channel(s)";
            engine.SetFiltersQ(q);
            engine.SetUpperLimit(upper);
            for (int b = 0; b < 4; ++b) {
              engine.SetPreEqFreq(b, preEqHz);
              engine.SetPreEqGain(b, b % 2 == 0 ? 12.0 : -6.0);
              engine.SetPreEqQ(b, 0.5 + b);
            }
            // Tones on the last and the first bin of the detection range.
            const double binHz = rate / 8192.0;
            const int top = std::min(static_cast<int>(upper * 8192.0 / rate), 4096) - 1;
            const int bottom = static_cast<int>(kLowerLimit * 8192.0 / rate) + 1;
            const std::vector<engine_test::Sine> tones = {{top * binHz, 0.5}, {bottom * binHz, 0.5}};

            for (const int n : kBlocks) {
              for (int c = 0; c < 2; ++c) {
                buffers[c].assign(static_cast<std::size_t>(n), 0.0);
                engine_test::Synthesize(buffers[c].data(), n, time, rate, tones);
              }
              double* io[] = {buffers[0].data(), buffers[1].data()};
              engine.Process(io, n);
              time += n;
              for (int c = 0; c < channels; ++c)
                if (!AllFinite(buffers[c]))
                  failures.push_back(where + ": block of " + std::to_string(n) + ", channel " + std::to_string(c));
            }
            const std::vector<double> freqs = engine.MakeLogFrequencies(256, 20.0, 20000.0);
            if (!AllFinite(engine.RawCurve(256, freqs))) failures.push_back(where + ": raw curve");
            if (!AllFinite(engine.SmoothCurve(256, freqs))) failures.push_back(where + ": smooth curve");
            if (!AllFinite(engine.FiltersCurve(256, freqs))) failures.push_back(where + ": filters curve");
            if (!AllFinite(engine.EqCurve(256, freqs))) failures.push_back(where + ": eq curve");
          }
    }
  std::string first;
  for (std::size_t i = 0; i < failures.size() && i < 12; ++i) first += "\n  " + failures[i];
  EXPECT_TRUE(failures.empty()) << failures.size() << " non-finite results, the first:" << first;
}

}  // namespace
