// Signals and measurements shared by the engine tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine_test {

constexpr double kTwoPi = 6.283185307179586;

// Deterministic white noise in [-1, 1).
class Noise {
 public:
  explicit Noise(std::uint64_t seed = 1) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;
  }

 private:
  std::uint64_t state_;
};

struct Sine {
  double hz;
  double amplitude;
};

// Writes frames [start, start + n) of a sum of sines plus noise.
inline void Synthesize(double* out, int n, long long start, double sampleRate, const std::vector<Sine>& sines,
                       Noise* noise = nullptr, double noiseLevel = 0.0) {
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(start + i) / sampleRate;
    double v = 0.0;
    for (const Sine& s : sines) v += s.amplitude * std::sin(kTwoPi * s.hz * t);
    if (noise != nullptr) v += noiseLevel * noise->Next();
    out[i] = v;
  }
}

// Amplitude of the component at hz (correlation over whole buffers, good for
// buffers holding many periods).
inline double AmplitudeAt(const double* x, int n, double hz, double sampleRate) {
  double re = 0.0;
  double im = 0.0;
  for (int i = 0; i < n; ++i) {
    const double w = kTwoPi * hz * i / sampleRate;
    re += x[i] * std::cos(w);
    im += x[i] * std::sin(w);
  }
  return 2.0 * std::hypot(re, im) / n;
}

inline double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace engine_test
