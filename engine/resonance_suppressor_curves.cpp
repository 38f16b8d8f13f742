// Analyser curves, built from the published snapshots only.
#include <algorithm>
#include <cmath>

#include "engine/resonance_suppressor.h"
#include "engine/spectrum_curve.h"

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}

std::vector<double> ResonanceSuppressor::RawCurve(int /*count*/, std::vector<double> freqs) {
  std::lock_guard<std::mutex> lock(curveMutex);
  const tl::SpectrumSnapshot& s = spectra.Read();
  return tl::SpectrumCurve(s.magnitudes.data(), static_cast<int>(s.magnitudes.size()), s.fftSize,
                           settings.sampleRate.load(kRelaxed), freqs);
}

std::vector<double> ResonanceSuppressor::SmoothCurve(int /*count*/, std::vector<double> freqs) {
  std::lock_guard<std::mutex> lock(curveMutex);
  const tl::SpectrumSnapshot& s = spectra.Read();
  return tl::SpectrumCurve(s.smoothed.data(), static_cast<int>(s.smoothed.size()), s.fftSize,
                           settings.sampleRate.load(kRelaxed), freqs);
}

std::vector<double> ResonanceSuppressor::FiltersCurve(int /*count*/, std::vector<double> freqs) {
  std::lock_guard<std::mutex> lock(curveMutex);
  const tl::BandsSnapshot& s = bandViews.Read();
  // The filter count and Q as last set, not as the last block saw them: with
  // no audio running the curve must still follow them, and the next block
  // hands this Q to every band before it filters.
  const int limit = std::clamp(settings.numFilters.load(kRelaxed), 0, kNumBands);
  const double q = settings.filtersQ.load(kRelaxed);
  // The active bands among the first numFilters, in index order.
  int active[kNumBands];
  int numActive = 0;
  for (int j = 0; j < limit; ++j) {
    const tl::BandView& b = s.bands[static_cast<std::size_t>(j)];
    if (b.level < 0.5) continue;
    curveBands[j].Setup(b.sampleRate, b.freq, b.gain, q);
    active[numActive++] = j;
  }
  std::vector<double> out;
  out.reserve(freqs.size());
  for (const double f : freqs) {
    const double hz = std::trunc(f);
    double product = 1.0;
    for (int a = 0; a < numActive; ++a) product *= curveBands[active[a]].Magnitude(hz);
    out.push_back(tl::ToDecibels(product));
  }
  return out;
}

std::vector<double> ResonanceSuppressor::EqCurve(int /*count*/, std::vector<double> freqs) {
  std::lock_guard<std::mutex> lock(curveMutex);
  const int fs = settings.sampleRate.load(kRelaxed);
  for (int j = 0; j < kNumPreEqBands; ++j) {
    const tl::PreEqSetting& p = settings.preEq[j];
    curvePreEq[j].Setup(fs, p.freq.load(kRelaxed), p.gain.load(kRelaxed), p.q.load(kRelaxed),
                        !p.bypass.load(kRelaxed));
  }
  eqCurve.clear();
  eqCurve.reserve(freqs.size());
  for (const double f : freqs) {
    double product = 1.0;
    for (const tl::BandShelfResponse& band : curvePreEq) product *= band.Magnitude(f);
    eqCurve.push_back(tl::ToDecibels(product));
  }
  return eqCurve;
}
