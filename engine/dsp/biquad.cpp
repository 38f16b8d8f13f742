/*
 * Evaluates H(z) on the unit circle at z = e^{jw}, with w = 2 pi f / fs.
 */
#include "engine/dsp/biquad.h"

#include <cmath>

namespace Dsp {

std::complex<double> Biquad::response(double normalizedFrequency) const {
  const double w = 6.283185307179586 * normalizedFrequency;
  const std::complex<double> z1 = std::polar(1.0, -w);  // z^-1
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> numerator = m_b0 + m_b1 * z1 + m_b2 * z2;
  // a0 counts as 1 because the other five coefficients are stored already divided by it.
  const std::complex<double> denominator = 1.0 + m_a1 * z1 + m_a2 * z2;
  return numerator / denominator;
}

}  // namespace Dsp
