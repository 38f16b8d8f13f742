// What the processing side publishes for the analyser curves.
#pragma once

#include <array>
#include <vector>

namespace tl {

constexpr int kNumDynamicBands = 50;
constexpr int kNumPreEqBands = 4;

// Spectra of the last analysis: N/2 bins each.
struct SpectrumSnapshot {
  int fftSize = 0;
  std::vector<float> magnitudes;  // pre-EQ weighted inside the detection range
  std::vector<float> smoothed;    // moving average of the plain magnitudes
};

// One dynamic band as the last block left it: the settings last handed to its
// filter that only the processing side changes. With "Filters Q", which the
// curve reads from the settings, they give the filter's target response.
struct BandView {
  double level = 0.0;
  double gain = 0.0;
  int freq = 0;
  int sampleRate = 0;
};

struct BandsSnapshot {
  std::array<BandView, kNumDynamicBands> bands{};
};

}  // namespace tl
