#pragma once

#include <cmath>
#include <random>
#include <vector>

// Two channels of deterministic test audio: a sine (a resonance for the
// engine to find) over quiet noise.
struct StereoSignal
{
  std::vector<double> left, right;

  StereoSignal(int frames, double sampleRate, unsigned seed = 1, double sineHz = 1000.0)
    : left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames))
  {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    constexpr double kTwoPi = 6.283185307179586;
    for (int i = 0; i < frames; ++i)
    {
      const double sine = 0.5 * std::sin(kTwoPi * sineHz * i / sampleRate);
      left[static_cast<std::size_t>(i)] = sine + noise(random);
      right[static_cast<std::size_t>(i)] = 0.8 * sine + noise(random);
    }
  }
  int Frames() const { return static_cast<int>(left.size()); }
};

// Pointer arrays into a pair of channel vectors, from a frame offset on.
struct ChannelPtrs
{
  double* ptrs[2];
  ChannelPtrs(std::vector<double>& l, std::vector<double>& r, int offset = 0)
    : ptrs{l.data() + offset, r.data() + offset}
  {
  }
  double** Get() { return ptrs; }
};
