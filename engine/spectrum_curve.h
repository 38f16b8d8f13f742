// The analyser's spectrum curves: one dB value per requested frequency, each
// the largest bin between it and the previous point, with staircases where
// several points share a bin straightened into lines.
#pragma once

#include <cmath>
#include <vector>

namespace tl {

// ln|x| x 20 / ln 10.
inline double ToDecibels(double x);

// Bin of an N-point spectrum nearest to hz (halves away from zero).
// Saturates far outside the spectrum, where every bin counts as 0 anyway.
int SpectrumBinFor(double hz, int fftSize, int sampleRate);

// Appends values to a curve; when a run of at least three equal values ends,
// every value of the run but its first becomes the straight line from the
// run's first value to the value that ends it. A run that lasts to the end
// stays. The value before the first is 0.0.
class RunStraightener {
 public:
  void Append(std::vector<double>& out, double v);

 private:
  double prev_ = 0.0;
  int run_ = 0;
};

// `bins` values of the spectrum (bins at or above `bins` count as 0).
std::vector<double> SpectrumCurve(const float* spectrum, int bins, int fftSize, int sampleRate,
                                  const std::vector<double>& freqs);

inline double ToDecibels(double x) {
  return std::log(std::fabs(x)) * 8.685889638065037;
}

}  // namespace tl
