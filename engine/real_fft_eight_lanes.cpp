// RealFft's passes eight lanes wide, built for AVX2 only; RealFft calls them
// where the processor has it.
#include <cmath>
#include <cstddef>
#include <cstring>

#include <xmmintrin.h>

#include "engine/float_lanes.h"
#include "engine/real_fft.h"

// Everything below, and nothing above, is built for AVX2.
#pragma GCC push_options
#pragma GCC target("avx2")

#include "engine/real_fft_passes.h"

namespace tl {

typedef float FloatLanes8 __attribute__((vector_size(32)));

int RunPassesEightLanes(const RealFftPlan& plan, float* const* re, float* const* im) {
  return RunPasses<FloatLanes8, FloatLanes>(plan, re, im);
}

}  // namespace tl

#pragma GCC pop_options
