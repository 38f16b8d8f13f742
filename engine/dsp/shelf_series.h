// Band shelves in series over a stereo block while their gains glide, four
// bands side by side in the lanes of one register per channel.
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
// every x86-64). Four: the loop above (AVX2, where the processor has it).
enum class SeriesLanes { Scalar, Two, Four };

bool supportsSeriesLanes(SeriesLanes lanes);
// The widest the processor runs: the default.
SeriesLanes widestSeriesLanes();

// The bands of one pass, in series order.
struct ShelfSeries {
  static constexpr int kMaxBands = 8;
  int count = 0;  // 4 or 8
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

// Filters numSamples samples of left and right in place through the bands,
// each gliding (advancing its gain before every sample but the first) through
// the whole block, and leaves the glides and states where the block ends.
// Only where supportsSeriesLanes(SeriesLanes::Four).
void runShelfSeriesFourLanes(ShelfSeries& bands, int numSamples, double* left, double* right);

}  // namespace Dsp
