#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "framework/host_interface.h"

namespace tl_test {

// Plays `seconds` of noise with three loud partials (180 Hz, 1.2 kHz, 4.5 kHz)
// through the host, in stereo float blocks of 512 frames: peaks for the band
// pool to catch. The same seed gives the same samples.
inline void PlayResonantNoise(iplug::HostInterface& host, double sampleRate, int seconds, std::uint32_t seed)
{
  constexpr int kBlock = 512;
  std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
  const float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  long long n = 0;
  for (int block = 0; block < seconds * static_cast<int>(sampleRate) / kBlock; ++block)
  {
    for (std::size_t i = 0; i < kBlock; ++i, ++n)
    {
      seed = seed * 1664525u + 1013904223u;
      const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
      const double t = static_cast<double>(n) / sampleRate;
      double tones = 0.0;
      for (const double hz : {180.0, 1200.0, 4500.0})
        tones += 0.3 * std::sin(2.0 * std::numbers::pi * hz * t);
      left[i] = right[i] = static_cast<float>(0.05 * noise + tones);
    }
    host.ProcessFloat(inputs, 2, outputs, 2, kBlock);
  }
}

}  // namespace tl_test
