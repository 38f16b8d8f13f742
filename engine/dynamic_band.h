// One dynamic band of the engine's pool: a peaking cut whose depth follows a
// target with attack and release.
#pragma once

#include "engine/eq_band.h"

struct DynamicBand {
  double envelope = 0.0;       // cut depth in dB, 0 to 18
  int blocksPerSecond = 0;     // updates per second: sampleRate / blockSize, integer division
  double attackCoef = 0.0;     // used when the target is above the envelope
  double releaseCoef = 0.0;    // used otherwise
  eqBand filter;               // peaking cut, kRbjBandShelf, kLeftRight
  double level = 0.0;          // copy of envelope; active while >= 0.5
  double reduction = 1.0;      // cut scale
  // Samples between two envelope updates: the envelope moves once per
  // analysis, which may gather several short host blocks.
  int blockSize = 512;
  int sampleRate = 44100;

  DynamicBand();

  void SetBlockSize(int n);
  // Rebuilds the filter objects for the rate; the caller refreshes the
  // coefficients afterwards.
  void SetSampleRate(int fs);
  void SetAttack(int ms) { attackCoef = Coefficient(blocksPerSecond, ms); }
  void SetRelease(int ms) { releaseCoef = Coefficient(blocksPerSecond, ms); }
  // Clears the filter state and moves the cut to hz; the envelope carries over.
  void Retune(int hz);
  void Follow(double target);
  bool IsActive() const { return level >= 0.5; }

  // pow(0.001, 1 / (blocksPerSecond x ms x 0.001)): after that many updates
  // the envelope has covered all but -60 dB of the way to a steady target.
  static double Coefficient(int blocksPerSecond, int ms);
};
