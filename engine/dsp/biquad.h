// One second-order section: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2),
// stored with a0 kept as given and the other five divided by it.
#pragma once

#include <complex>

namespace Dsp {

class Biquad {
 public:
  // Tests nothing: a0 of 0 or non-finite inputs give non-finite coefficients.
  void setCoefficients(double a0, double a1, double a2, double b0, double b1, double b2) {
    m_a0 = a0;
    m_a1 = a1 / a0;
    m_a2 = a2 / a0;
    m_b1 = b1 / a0;
    m_b2 = b2 / a0;
    m_b0 = b0 / a0;
  }

  // Stores coefficients already divided by a0.
  void setNormalized(double a0, double a1, double a2, double b0, double b1, double b2) {
    m_a0 = a0;
    m_a1 = a1;
    m_a2 = a2;
    m_b0 = b0;
    m_b1 = b1;
    m_b2 = b2;
  }

  void setIdentity() { setNormalized(1.0, 0.0, 0.0, 1.0, 0.0, 0.0); }

  double getA0() const { return m_a0; }
  double getA1() const { return m_a1; }
  double getA2() const { return m_a2; }
  double getB0() const { return m_b0; }
  double getB1() const { return m_b1; }
  double getB2() const { return m_b2; }

  // Complex response at f / fs.
  std::complex<double> response(double normalizedFrequency) const;

 private:
  double m_a0 = 1.0;
  double m_a1 = 0.0;
  double m_a2 = 0.0;
  double m_b0 = 1.0;
  double m_b1 = 0.0;
  double m_b2 = 0.0;
};

}  // namespace Dsp
