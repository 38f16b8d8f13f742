/*
 * Produces the same stereo demo signal on every run, from fixed seeds. A shared centre is built
 * from three resonances, each made by passing uniform noise through a narrow band-pass biquad and
 * normalising it to a set RMS. Six harmonic sine partials with 1/k amplitudes are added to that
 * centre. Each channel then adds its own pink noise, seeded differently and normalised, and the
 * whole sum gets a short linear fade at both ends. The resonance list and the partial list also
 * define what demo_command measures and excludes.
 */
#include "formats/cli/demo_signal.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tlcli {

namespace {

constexpr double kToneFundamental = 196.0;
constexpr int kTonePartials = 6;
constexpr double kResonanceBandwidthHz = 3.0;  // a few FFT bins at most
constexpr double kNoiseRms = 0.05;      // about -26 dBFS
constexpr double kResonanceRms = 0.06;  // each; the sum peaks near 0.6
constexpr double kToneAmplitude = 0.04;
constexpr double kFadeSeconds = 0.01;

// SplitMix64: small, fast and the same on every platform.
class Random
{
public:
  explicit Random(uint64_t seed) : mState(seed) {}
  // The top 53 bits of z times 2^-52 fall in [0, 2), and subtracting 1 gives [-1, 1).
  double Uniform()  // [-1, 1)
  {
    mState += 0x9E3779B97F4A7C15ull;
    uint64_t z = mState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0;
  }

private:
  uint64_t mState;
};

// Paul Kellet's economy pink filter on white noise.
class PinkNoise
{
public:
  explicit PinkNoise(uint64_t seed) : mRandom(seed) {}
  // Three one-pole low-passes of the white sample, plus a direct white term, are summed to tilt
  // the spectrum.
  double Next()
  {
    const double white = mRandom.Uniform();
    mB0 = 0.99765 * mB0 + white * 0.0990460;
    mB1 = 0.96300 * mB1 + white * 0.2965164;
    mB2 = 0.57000 * mB2 + white * 1.0526913;
    return mB0 + mB1 + mB2 + white * 0.1848;
  }

private:
  Random mRandom;
  double mB0 = 0.0, mB1 = 0.0, mB2 = 0.0;
};

// Band-pass biquad (0 dB at the centre), Direct Form I.
class Resonator
{
public:
  // These are the cookbook band-pass terms for a constant 0 dB peak. The numerator is b0·(1 −
  // z^-2), so only b0 is stored and b2 is −b0.
  Resonator(double frequency, double q, double sampleRate)
  {
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    mB0 = alpha / a0;
    mA1 = -2.0 * std::cos(w) / a0;
    mA2 = (1.0 - alpha) / a0;
  }
  double Next(double x)
  {
    // The b1 term is zero, so only x[n] and x[n-2] contribute to the feed-forward part.
    const double y = mB0 * x - mB0 * mX2 - mA1 * mY1 - mA2 * mY2;
    mX2 = mX1;
    mX1 = x;
    mY2 = mY1;
    mY1 = y;
    return y;
  }

private:
  double mB0 = 0.0, mA1 = 0.0, mA2 = 0.0;
  double mX1 = 0.0, mX2 = 0.0, mY1 = 0.0, mY2 = 0.0;
};

void NormaliseRms(std::vector<double>& signal, double rms)
{
  double sum = 0.0;
  for (const double x : signal)
    sum += x * x;
  // This rescales to the requested RMS. A signal with an RMS of 0.1 and a target of 0.05 is
  // halved.
  const double scale = rms / std::sqrt(sum / static_cast<double>(signal.size()));
  for (double& x : signal)
    x *= scale;
}

}  // namespace

const std::vector<PlantedComponent>& DemoResonances()
{
  static const std::vector<PlantedComponent> resonances{
    {"resonance 1", 730.0},
    {"resonance 2", 2350.0},
    {"resonance 3", 5200.0},
  };
  return resonances;
}

std::vector<double> DemoTonePartials()
{
  std::vector<double> partials;
  for (int k = 1; k <= kTonePartials; ++k)
    partials.push_back(kToneFundamental * k);
  return partials;
}

AudioData SynthesizeDemoSignal()
{
  // 10 s at 48000 Hz gives 480000 frames.
  const auto frames = static_cast<std::size_t>(kDemoSeconds * kDemoSampleRate);
  AudioData audio;
  audio.sampleRate = kDemoSampleRate;
  audio.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

  // The resonances and the tone sit in the middle; the noise differs per channel.
  std::vector<double> centre(frames, 0.0);
  // One generator feeds the three resonators in turn, so each resonance is excited by a different
  // stretch of the same stream. Reordering the resonances changes the output.
  Random excitation(0x7A11'0001);
  for (const PlantedComponent& resonance : DemoResonances())
  {
    // Q is frequency over a 3 Hz bandwidth: 730 Hz gives Q ≈ 243 and 5200 Hz gives Q ≈ 1733. Every
    // resonance is therefore equally narrow in hertz.
    Resonator resonator(resonance.frequency, resonance.frequency / kResonanceBandwidthHz, kDemoSampleRate);
    std::vector<double> ring(frames);
    for (double& x : ring)
      x = resonator.Next(excitation.Uniform());
    NormaliseRms(ring, kResonanceRms);
    for (std::size_t i = 0; i < frames; ++i)
      centre[i] += ring[i];
  }
  const auto partials = DemoTonePartials();
  for (std::size_t k = 0; k < partials.size(); ++k)
  {
    // The amplitudes are 0.04/k: 0.04 at 196 Hz, 0.02 at 392 Hz, down to about 0.0067 at 1176 Hz.
    const double amplitude = kToneAmplitude / static_cast<double>(k + 1);
    const double step = 2.0 * std::numbers::pi * partials[k] / kDemoSampleRate;
    for (std::size_t i = 0; i < frames; ++i)
      centre[i] += amplitude * std::sin(step * static_cast<double>(i));
  }

  // 0.01 s at 48000 Hz is 480 frames of fade.
  const auto fade = static_cast<std::size_t>(kFadeSeconds * kDemoSampleRate);
  for (uint64_t channel = 0; channel < 2; ++channel)
  {
    // A distinct seed per channel makes the two noises independent, while the centre is identical
    // in both.
    PinkNoise pink(0x7A11'1000 + channel);
    std::vector<double> noise(frames);
    for (double& x : noise)
      x = pink.Next();
    NormaliseRms(noise, kNoiseRms);
    std::vector<double> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
      // edge is the distance to the nearer end of the signal. Gain is 0 at the first and last
      // frame and rises linearly to 1 at 480 frames in.
      const double edge = static_cast<double>(std::min(i, frames - 1 - i));
      const double gain = edge < static_cast<double>(fade) ? edge / static_cast<double>(fade) : 1.0;
      out[i] = gain * (noise[i] + centre[i]);
    }
    audio.channels.push_back(std::move(out));
  }
  return audio;
}

}  // namespace tlcli
