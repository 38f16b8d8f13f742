// Deterministic test signals for the filter tests.
#pragma once

#include <cstdint>
#include <vector>

namespace dsp_test {

// Uniform noise in [-1, 1) from a fixed seed; every value is exact in float.
inline std::vector<double> noise(int count, std::uint32_t seed = 1) {
  std::vector<double> out(static_cast<std::size_t>(count));
  std::uint32_t x = seed;
  for (double& v : out) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<double>(x >> 8) / 8388608.0 - 1.0;
  }
  return out;
}

}  // namespace dsp_test
