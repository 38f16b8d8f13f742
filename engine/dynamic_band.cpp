/*
 * Keeps a band's update rate in step with its sample rate and block size, turns attack and release
 * times into one-pole coefficients, and eases the cut depth toward each target.
 */
#include "engine/dynamic_band.h"

#include <cmath>

DynamicBand::DynamicBand() { blocksPerSecond = sampleRate / blockSize; }

double DynamicBand::Coefficient(int bps, int ms) {
  const double updates = static_cast<double>(bps) * static_cast<double>(ms) * 0.001;
  // No update per time constant (or none per second): the envelope jumps.
  if (!(updates > 0.0)) return 0.0;
  // At 44100 Hz with 512-sample blocks there are 86 updates per second, so 100 ms is 8.6 updates
  // and gives 0.001^(1/8.6), about 0.45.
  return std::pow(0.001, 1.0 / updates);
}

void DynamicBand::SetBlockSize(int n) {
  blockSize = n;
  blocksPerSecond = sampleRate / blockSize;
}

void DynamicBand::SetSampleRate(int fs) {
  sampleRate = fs;
  filter.setSampleRate(fs);
  filter.setType(kRbjBandShelf);
  filter.setStereoMode(kLeftRight);
  filter.setEnabled(true);
  blocksPerSecond = sampleRate / blockSize;
}

void DynamicBand::Retune(int hz) {
  filter.reset();
  filter.setFreq(hz);
}

void DynamicBand::Follow(double target) {
  const double c = target > envelope ? attackCoef : releaseCoef;
  envelope = (1.0 - c) * target + c * envelope;
  level = envelope;
}
