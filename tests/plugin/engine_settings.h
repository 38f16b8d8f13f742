/*
 * Holds a copy of every engine setting that a test can read back, so a test can take one before
 * and one after an action and compare them with the defaulted ==. Of fills the eight single
 * settings through aggregate initialisation, then reads the four pre-EQ bands one at a time.
 */
#pragma once

#include <array>

#include "engine/resonance_suppressor.h"

// The engine's settings as last set, for comparing before and after.
struct EngineSettings
{
  int averagingBins, lowerLimit, upperLimit, numFilters;
  double filtersQ;
  int attack, release;
  double gainReduction;
  std::array<bool, 4> preEqBypass;
  std::array<double, 4> preEqGain;
  std::array<int, 4> preEqFreq;
  std::array<double, 4> preEqQ;

  static EngineSettings Of(const ResonanceSuppressor& e)
  {
    EngineSettings s{e.GetAveragingBins(), e.GetLowerLimit(), e.GetUpperLimit(), e.GetNumFilters(),
                     e.GetFiltersQ(),      e.GetAttack(),     e.GetRelease(),    e.GetGainReduction(),
                     {},                   {},                {},                {}};
    // Bands 0 to 3 fill the four-element arrays.
    for (int b = 0; b < 4; ++b)
    {
      s.preEqBypass[b] = e.GetPreEqBypass(b);
      s.preEqGain[b] = e.GetPreEqGain(b);
      s.preEqFreq[b] = e.GetPreEqFreq(b);
      s.preEqQ[b] = e.GetPreEqQ(b);
    }
    return s;
  }
  bool operator==(const EngineSettings&) const = default;
};
