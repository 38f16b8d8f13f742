// The series loop four lanes wide, built for AVX2 only; callers check
// supportsSeriesLanes(SeriesLanes::Four) first.
#include "engine/dsp/shelf_series.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cstring>

#include <immintrin.h>

// Everything below, and nothing above, is built for AVX2 (and, as everywhere
// in this library, without fused multiply-adds: they round once where the
// reference rounds twice).
#pragma GCC push_options
#pragma GCC target("avx2")

#include "engine/dsp/shelf_series_loop.h"

namespace Dsp {
namespace {

struct FourLanes {
  typedef double Lanes __attribute__((vector_size(32)));
  typedef long long Indices __attribute__((vector_size(32)));
  static constexpr int kWidth = 4;
  static Lanes shiftIn(Lanes out, Lanes carry) {
    // Lanes 3, 0, 1, 2 of each, then lane 0 from the carry.
    return _mm256_blend_pd(_mm256_permute4x64_pd(out, 0x93), _mm256_permute4x64_pd(carry, 0x93), 1);
  }
};

}  // namespace

void runShelfSeriesFourLanes(ShelfSeries& bands, int numSamples, double* left, double* right) {
  if (numSamples <= 0) return;
  switch (bands.count) {
    case 4: SeriesLoop<FourLanes>::run<1>(bands, numSamples, left, right); break;
    case 8: SeriesLoop<FourLanes>::run<2>(bands, numSamples, left, right); break;
    default: break;
  }
}

}  // namespace Dsp

#pragma GCC pop_options
#else
namespace Dsp {
void runShelfSeriesFourLanes(ShelfSeries&, int, double*, double*) {}
}  // namespace Dsp
#endif
