#include "engine/log_frequencies.h"

#include <cmath>

namespace tl {

std::vector<double> MakeLogFrequencies(int count, double lo, double hi) {
  std::vector<double> out;
  if (count <= 0) return out;
  out.reserve(static_cast<std::size_t>(count));
  const double start = std::log10(lo);
  // A single point has no step; it sits at lo.
  const double step = count > 1 ? (std::log10(hi) - start) / static_cast<double>(count - 1) : 0.0;
  for (int i = 0; i < count; ++i) out.push_back(std::pow(10.0, i * step + start));
  return out;
}

}  // namespace tl
