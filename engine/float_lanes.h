// Four single-precision lanes for the analysis loops that work on four bins
// at a time; each lane does the same operations as the scalar code would.
#pragma once

#include <cstring>

namespace tl {

typedef float FloatLanes __attribute__((vector_size(16)));

inline FloatLanes LoadLanes(const float* p) {
  FloatLanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreLanes(float* p, FloatLanes v) { std::memcpy(p, &v, sizeof v); }

}  // namespace tl
