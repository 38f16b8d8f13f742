// The series loop eight lanes wide, built for AVX-512 only; callers check
// supportsSeriesLanes(SeriesLanes::Eight) first.
#include "engine/dsp/shelf_series.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cstring>

#include <immintrin.h>

// Everything below, and nothing above, is built for AVX-512 (and, as
// everywhere in this library, without fused multiply-adds: they round once
// where the reference rounds twice).
#pragma GCC push_options
#pragma GCC target("avx512f")

#include "engine/dsp/shelf_series_loop.h"

namespace Dsp {
namespace {

struct EightLanes {
  typedef double Lanes __attribute__((vector_size(64)));
  typedef long long Indices __attribute__((vector_size(64)));
  static constexpr int kWidth = 8;
  static Lanes shiftIn(Lanes out, Lanes carry) {
    // Lane 7 of the carry, then lanes 0 to 6 of out (one valignq).
    return __builtin_shuffle(carry, out, Indices{7, 8, 9, 10, 11, 12, 13, 14});
  }
};

}  // namespace

void runShelfSeriesEightLanes(ShelfSeries& bands, int numSamples, double* left, double* right) {
  if (numSamples <= 0) return;
  switch (bands.count) {
    case 8: SeriesLoop<EightLanes>::run<1>(bands, numSamples, left, right); break;
    case 16: SeriesLoop<EightLanes>::run<2>(bands, numSamples, left, right); break;
    default: break;
  }
}

}  // namespace Dsp

#pragma GCC pop_options
#else
namespace Dsp {
void runShelfSeriesEightLanes(ShelfSeries&, int, double*, double*) {}
}  // namespace Dsp
#endif
