// Filter state of one channel: one StateType per section and the alternating
// offset that the first section adds.
#pragma once

#include <cmath>

#include "engine/dsp/biquad.h"

namespace Dsp {

template <class StateType, int MaxSections>
class CascadeState {
 public:
  static constexpr double kInitialOffset = 1e-8;

  // Clears the sections; the offset keeps its phase.
  void reset() {
    for (StateType& s : m_sections) s.reset();
  }

  // Whether every section's state is finite: one non-finite input sample
  // would otherwise stay in the recursion until reset.
  bool isFinite() const {
    for (const StateType& s : m_sections)
      if (!std::isfinite(s.getV1()) || !std::isfinite(s.getV2())) return false;
    return true;
  }

  double getOffset() const { return m_offset; }
  void setOffset(double offset) { m_offset = offset; }
  StateType& getSection(int index) { return m_sections[index]; }
  const StateType& getSection(int index) const { return m_sections[index]; }

  // Filters count samples in place; state and coefficients are kept in
  // locals so that the stores to the samples cannot alias them.
  template <class Sample>
  void processRun(Sample* samples, int count, const Biquad* sections, int numSections) {
    CascadeState local = *this;
    Biquad coefficients[MaxSections];
    for (int i = 0; i < numSections && i < MaxSections; ++i) coefficients[i] = sections[i];
    for (int i = 0; i < count; ++i) {
      samples[i] = static_cast<Sample>(local.process(static_cast<double>(samples[i]), coefficients, numSections));
    }
    *this = local;
  }

  // Two channels through the same coefficients, interleaved; each gives what
  // processRun gives it alone.
  static void processRunPair(CascadeState& first, CascadeState& second, double* x, double* y, int count,
                             const Biquad* sections, int numSections) {
    CascadeState a = first;
    CascadeState b = second;
    Biquad coefficients[MaxSections];
    for (int i = 0; i < numSections && i < MaxSections; ++i) coefficients[i] = sections[i];
    for (int i = 0; i < count; ++i) {
      x[i] = a.process(x[i], coefficients, numSections);
      y[i] = b.process(y[i], coefficients, numSections);
    }
    first = a;
    second = b;
  }

  // One sample through numSections sections (at most MaxSections). The offset
  // changes sign before each sample.
  double process(double in, const Biquad* sections, int numSections) {
    m_offset = -m_offset;
    if constexpr (MaxSections == 1) {
      return m_sections[0].process1(in, sections[0], m_offset);
    } else {
      if (numSections <= 0) return in;
      double out = m_sections[0].process1(in, sections[0], m_offset);
      for (int i = 1; i < numSections && i < MaxSections; ++i) out = m_sections[i].process1(out, sections[i]);
      return out;
    }
  }

 private:
  StateType m_sections[MaxSections];
  double m_offset = kInitialOffset;
};

}  // namespace Dsp
