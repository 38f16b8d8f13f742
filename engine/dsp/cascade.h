// A chain of up to MaxSections biquad sections.
#pragma once

#include <complex>

#include "engine/dsp/biquad.h"

namespace Dsp {

template <int MaxSections>
class Cascade {
 public:
  static_assert(MaxSections >= 1);
  static constexpr int kMaxSections = MaxSections;

  int getNumSections() const { return m_numSections; }
  const Biquad& operator[](int index) const { return m_sections[index]; }
  const Biquad* getSections() const { return m_sections; }

  // Product of the sections' responses at f / fs.
  std::complex<double> response(double normalizedFrequency) const {
    std::complex<double> result(1.0, 0.0);
    for (int i = 0; i < m_numSections; ++i) result *= m_sections[i].response(normalizedFrequency);
    return result;
  }

 protected:
  // Clamped to 0..MaxSections.
  void setNumSections(int count) {
    m_numSections = count < 0 ? 0 : (count > MaxSections ? MaxSections : count);
  }
  Biquad& section(int index) { return m_sections[index]; }

 private:
  Biquad m_sections[MaxSections];
  int m_numSections = MaxSections;
};

}  // namespace Dsp
