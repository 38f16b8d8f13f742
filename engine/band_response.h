// Magnitude response of a peaking band from its settings alone, for readers
// that must not touch the audio thread's filter objects. Gives exactly what
// eqBand::magnitude gives for a kRbjBandShelf band with the same settings.
#pragma once

#include "engine/dsp/rbj.h"

namespace tl {

class BandShelfResponse {
 public:
  void Setup(int sampleRate, int freq, double gainDb, double q, bool enabled = true);
  // Linear magnitude at hz; 1.0 when not enabled.
  double Magnitude(double hz) const;

 private:
  Dsp::RBJ::BandShelf design_;
  int sampleRate_ = 44100;
  bool enabled_ = false;
};

}  // namespace tl
