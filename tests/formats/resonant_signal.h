// A resonant test signal for the format test hosts and benchmarks, and the
// measurements the tests make on what comes back.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tests/formats/planar_buffer.h"

namespace tl_test {

// Partials that stand well above the noise: resonances for the plug-in to cut.
inline constexpr double kResonanceHz[] = {180.0, 1200.0, 4500.0};

// Noise with the three partials, the same on every channel. The same seed
// gives the same samples.
template <class Sample>
PlanarBuffer<Sample> ResonantSignal(int channels, int frames, double sampleRate, uint32_t seed = 1)
{
  PlanarBuffer<Sample> signal(channels, frames);
  for (int i = 0; i < frames; ++i)
  {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    const double t = static_cast<double>(i) / sampleRate;
    double tones = 0.0;
    for (const double hz : kResonanceHz)
      tones += 0.25 * std::sin(2.0 * std::numbers::pi * hz * t);
    for (auto& channel : signal.data)
      channel[static_cast<std::size_t>(i)] = static_cast<Sample>(0.05 * noise + tones);
  }
  return signal;
}

// Level in dB of one frequency over samples [from, to), Hann-windowed.
template <class Sample>
double LevelDb(const std::vector<Sample>& samples, double sampleRate, double hz, std::size_t from, std::size_t to)
{
  double re = 0.0;
  double im = 0.0;
  double windowSum = 0.0;
  const double n = static_cast<double>(to - from);
  for (std::size_t i = from; i < to; ++i)
  {
    const double k = static_cast<double>(i - from);
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / n);
    const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / sampleRate;
    re += w * static_cast<double>(samples[i]) * std::cos(phase);
    im += w * static_cast<double>(samples[i]) * std::sin(phase);
    windowSum += w;
  }
  return 20.0 * std::log10(2.0 * std::hypot(re, im) / windowSum + 1e-30);
}

template <class Sample>
bool AllFinite(const PlanarBuffer<Sample>& buffer, int channels, int frames)
{
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i)
      if (!std::isfinite(buffer.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)]))
        return false;
  return true;
}

// Runs the whole signal through a test host's instance (anything with
// Process(in, out, frames, offset)) in blocks of `block` frames.
template <class Instance, class Sample>
PlanarBuffer<Sample> ProcessAll(Instance& instance, PlanarBuffer<Sample>& in, int block)
{
  PlanarBuffer<Sample> out(in.Channels(), in.Frames());
  for (int offset = 0; offset < in.Frames(); offset += block)
    instance.Process(in, out, std::min(block, in.Frames() - offset), offset);
  return out;
}

}  // namespace tl_test
