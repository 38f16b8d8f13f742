/*
 * Keeps a band-shelf design and its sample rate, so Magnitude needs no filter state.
 */
#include "engine/band_response.h"

#include <cmath>

#include "engine/eq_band.h"

namespace tl {

void BandShelfResponse::Setup(int sampleRate, int freq, double gainDb, double q, bool enabled) {
  sampleRate_ = sampleRate;
  enabled_ = enabled;
  design_.setup(sampleRate, freq, gainDb, eqBand::octavesFromQ(q, false));
}

double BandShelfResponse::Magnitude(double hz) const {
  if (!enabled_) return 1.0;
  // The frequency is normalised by the stored rate, which stays 44100 until Setup runs.
  const std::complex<double> r = design_.response(hz / sampleRate_);
  return std::hypot(r.real(), r.imag());
}

}  // namespace tl
