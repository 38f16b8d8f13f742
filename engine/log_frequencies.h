#pragma once

#include <vector>

namespace tl {

// count points evenly spaced on a log scale from lo to hi, both included;
// empty for count <= 0.
std::vector<double> MakeLogFrequencies(int count, double lo, double hi);

}  // namespace tl
