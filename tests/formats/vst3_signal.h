// Test audio for the format tests: noise with three loud partials, so the
// engine finds resonances to cut. The same seed gives the same samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tl_test {

// channels x frames, channel-major.
inline std::vector<std::vector<double>> ResonantSignal(int channels, int frames, double sampleRate,
                                                       std::uint32_t seed = 1)
{
  std::vector<std::vector<double>> out(static_cast<std::size_t>(channels),
                                       std::vector<double>(static_cast<std::size_t>(frames)));
  for (int i = 0; i < frames; ++i)
  {
    const double t = i / sampleRate;
    double tones = 0.0;
    for (const double hz : {180.0, 1200.0, 4500.0})
      tones += 0.3 * std::sin(2.0 * std::numbers::pi * hz * t);
    for (int c = 0; c < channels; ++c)
    {
      seed = seed * 1664525u + 1013904223u;
      const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
      out[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = 0.05 * noise + tones;
    }
  }
  return out;
}

}  // namespace tl_test
