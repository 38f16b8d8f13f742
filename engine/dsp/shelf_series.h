// Band shelves in series over a stereo block while their gains glide, four
// or eight bands side by side in the lanes of one register per channel.
//
// The bands are pipelined one sample apart: at step t, band k filters sample
// t - k, so its input is what band k - 1 gave one step earlier, and the
// recursions within a step do not wait for each other. Each lane does the same
// operations in the same order as RBJ::Design::BandShelf::GainGlide and
// DirectFormII, so the samples come out bit for bit as if the bands ran one
// after the other.
#pragma once

namespace Dsp {

// Widths of the series loop. Scalar: one band after the other, the reference.
// Two: two bands per pass, both channels of a band in one register (SSE2,
// every x86-64). Four and Eight: the loop above, with AVX2 and AVX-512 where
// the processor has them.
enum class SeriesLanes { Scalar, Two, Four, Eight };

// Bands in one register of the width (1 for Scalar, 2 for Two).
constexpr int seriesWidth(SeriesLanes lanes) {
  return lanes == SeriesLanes::Eight ? 8 : lanes == SeriesLanes::Four ? 4 : lanes == SeriesLanes::Two ? 2 : 1;
}

bool supportsSeriesLanes(SeriesLanes lanes);
// The widest the processor runs: the default.
SeriesLanes widestSeriesLanes();

// The bands of one pass, in series order.
struct ShelfSeries {
  static constexpr int kMaxBands = 16;
  int count = 0;  // one or two registers' worth
  // Each band's gain glide: GainGlide::Values, the gain reached and its step.
  double alpha[kMaxBands] = {};
  double b1[kMaxBands] = {};
  double A[kMaxBands] = {};
  double inverseA[kMaxBands] = {};
  double ratio[kMaxBands] = {};
  double inverseRatio[kMaxBands] = {};
  double gain[kMaxBands] = {};
  double gainStep[kMaxBands] = {};
  // Each channel's Direct Form II state and alternating offset.
  double v1[2][kMaxBands] = {};
  double v2[2][kMaxBands] = {};
  double offset[2][kMaxBands] = {};
};

// Filter numSamples samples of left and right in place through the bands,
// each gliding (advancing its gain before every sample but the first) through
// the whole block, and leave the glides and states where the block ends.
// Four lanes take 4 or 8 bands, eight lanes 8 or 16; only where
// supportsSeriesLanes says so.
void runShelfSeriesFourLanes(ShelfSeries& bands, int numSamples, double* left, double* right);
void runShelfSeriesEightLanes(ShelfSeries& bands, int numSamples, double* left, double* right);

}  // namespace Dsp
