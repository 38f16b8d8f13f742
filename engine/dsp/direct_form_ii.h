// Direct Form II state of one biquad section.
#pragma once

#include "engine/dsp/biquad.h"

namespace Dsp {

class DirectFormII {
 public:
  void reset() {
    m_v1 = 0.0;
    m_v2 = 0.0;
  }

  // The first section of a cascade adds the alternating offset, which keeps
  // the recursion out of denormal numbers on silence.
  double getV1() const { return m_v1; }
  double getV2() const { return m_v2; }
  void setState(double v1, double v2) {
    m_v1 = v1;
    m_v2 = v2;
  }

  double process1(double in, const Biquad& s, double offset) {
    const double w = in - s.getA1() * m_v1 - s.getA2() * m_v2 + offset;
    const double out = s.getB0() * w + s.getB1() * m_v1 + s.getB2() * m_v2;
    m_v2 = m_v1;
    m_v1 = w;
    return out;
  }

  double process1(double in, const Biquad& s) {
    const double w = in - s.getA1() * m_v1 - s.getA2() * m_v2;
    const double out = s.getB0() * w + s.getB1() * m_v1 + s.getB2() * m_v2;
    m_v2 = m_v1;
    m_v1 = w;
    return out;
  }

 private:
  double m_v1 = 0.0;
  double m_v2 = 0.0;
};

}  // namespace Dsp
