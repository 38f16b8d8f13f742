/*
 * Fills the window value by value from the angle 2 pi i / (n - 1), rounded to float before the
 * cosines.
 */
#include "engine/analysis_window.h"

#include <cmath>

namespace tl {

std::vector<double> MakeAnalysisWindow(int n) {
  // A non-positive n gives an empty window and skips the loop.
  std::vector<double> window(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  const double divisor = static_cast<double>(n - 1);
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * 6.283185307179586 / divisor;
    // The float angle feeds all three cosines.
    const float t = static_cast<float>(x);
    const float a = std::cos(t) * -0.48829f + 0.35875f;
    const float b = std::cos(t + t) * 0.14128f + a;
    window[static_cast<std::size_t>(i)] =
        std::cos(static_cast<double>(t) * 3.0) * static_cast<double>(-0.01168f) + static_cast<double>(b);
  }
  return window;
}

}  // namespace tl
