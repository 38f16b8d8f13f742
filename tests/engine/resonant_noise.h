// Noise with narrow planted resonances, and the level of a band of its
// spectrum: for comparing how deep the engine cuts under different hosts.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/fft.h"
#include "engine_test_support.h"

namespace engine_test {

// Scales x to the given RMS.
inline void NormaliseRms(std::vector<double>& x, double rms) {
  double sum = 0.0;
  for (const double v : x) sum += v * v;
  const double scale = rms / std::sqrt(sum / static_cast<double>(x.size()));
  for (double& v : x) v *= scale;
}

// Noise tilted down toward the treble (a one-pole low-pass mixed with the
// white) at RMS 0.05, plus, for each frequency, white noise through a
// two-pole resonator 3 Hz wide at RMS 0.06. The same seed gives the same
// samples.
inline std::vector<double> ResonantNoise(int frames, double sampleRate, const std::vector<double>& resonancesHz,
                                         std::uint64_t seed = 5) {
  const auto n = static_cast<std::size_t>(frames);
  std::vector<double> out(n);
  Noise noise(seed);
  double lowPassed = 0.0;
  for (double& x : out) {
    const double white = noise.Next();
    lowPassed = 0.98 * lowPassed + 0.02 * white;
    x = 0.1 * white + lowPassed;
  }
  NormaliseRms(out, 0.05);

  const double radius = std::exp(-0.5 * kTwoPi * 3.0 / sampleRate);
  Noise excitation(seed + 1);
  std::vector<double> ring(n);
  for (const double hz : resonancesHz) {
    const double a1 = 2.0 * radius * std::cos(kTwoPi * hz / sampleRate);
    const double a2 = -radius * radius;
    double y1 = 0.0, y2 = 0.0;
    for (double& y : ring) {
      y = excitation.Next() + a1 * y1 + a2 * y2;
      y2 = y1;
      y1 = y;
    }
    NormaliseRms(ring, 0.06);
    for (std::size_t i = 0; i < n; ++i) out[i] += ring[i];
  }
  return out;
}

// Power of samples [from, to) between lowHz and highHz, in dB: Hann windows
// of 8192 samples, half overlapping, their bin powers summed.
inline double BandLevelDb(const std::vector<double>& x, std::size_t from, std::size_t to, double sampleRate,
                          double lowHz, double highHz) {
  constexpr int kSize = 8192;
  tl::ForwardFft fft;
  fft.Prepare(kSize);
  std::vector<float> frame(kSize);
  std::vector<std::complex<float>> bins(kSize);
  const double binHz = sampleRate / kSize;
  const auto first = static_cast<std::size_t>(std::ceil(lowHz / binHz));
  const auto last = static_cast<std::size_t>(std::floor(highHz / binHz));
  double power = 0.0;
  for (std::size_t start = from; start + kSize <= to; start += kSize / 2) {
    for (int i = 0; i < kSize; ++i) {
      const double w = 0.5 - 0.5 * std::cos(kTwoPi * i / kSize);
      frame[static_cast<std::size_t>(i)] = static_cast<float>(w * x[start + static_cast<std::size_t>(i)]);
    }
    fft.ForwardReal(frame.data(), bins.data());
    for (std::size_t k = first; k <= last; ++k) power += std::norm(bins[k]);
  }
  return 10.0 * std::log10(power + 1e-300);
}

}  // namespace engine_test
