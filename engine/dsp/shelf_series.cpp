/*
 * Reports which series-loop widths the processor runs, from its AVX2 and AVX-512 support, and
 * picks the widest. Scalar and Two always count as supported.
 */
#include "engine/dsp/shelf_series.h"

#include "engine/dsp/cpu_features.h"

namespace Dsp {

bool supportsSeriesLanes(SeriesLanes lanes) {
  switch (lanes) {
    case SeriesLanes::Four: return hasAvx2();
    case SeriesLanes::Eight: return hasAvx512();
    default: return true;
  }
}

SeriesLanes widestSeriesLanes() {
  if (supportsSeriesLanes(SeriesLanes::Eight)) return SeriesLanes::Eight;
  if (supportsSeriesLanes(SeriesLanes::Four)) return SeriesLanes::Four;
  return SeriesLanes::Two;
}

}  // namespace Dsp
