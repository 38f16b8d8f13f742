// The audio path: FIFO, analysis, band assignment and filtering.
#include <algorithm>
#include <cmath>

#include "engine/magnitude_spectrum.h"
#include "engine/moving_average.h"
#include "engine/resonance_suppressor.h"
#include "engine/windowed_input.h"

namespace {
constexpr int kAnalysisInterval = 256;  // an analysis runs once more than 255 new samples arrived

// Frame i's channel mean with non-finite samples counted as 0 (and 0 should
// even that overflow): one such sample would stay in the spectra for a whole
// FIFO length.
double FiniteMean(double** channelBuffers, int channels, int i, double scale) {
  double s = 0.0;
  for (int c = 0; c < channels; ++c) {
    const double x = channelBuffers[c][i];
    if (std::isfinite(x)) s += x;
  }
  const double mean = s * scale;
  return std::isfinite(mean) ? mean : 0.0;
}
}  // namespace

void ResonanceSuppressor::Process(double** channelBuffers, int nFrames) {
  ApplyPendingSettings();

  if (nFrames > 0) blockSize = nFrames;

  if (nFrames > 0 && fft.IsPrepared()) {
    FeedFifo(channelBuffers, nFrames);
    samplesSinceAnalysis += std::min(nFrames, kAnalysisInterval);
    if (samplesSinceAnalysis >= kAnalysisInterval) {
      Analyse();
      // The envelopes move only here, so they are timed by the samples since
      // the last analysis. Short blocks are summed until they reach 256; a
      // block of 256 or more is timed by its own length, as it always was
      // (the under-256 remainder before it is dropped, like the samples
      // beyond its 256th in the count above).
      SetUpdateInterval(nFrames >= kAnalysisInterval ? nFrames : samplesSinceAnalysis);
      samplesSinceAnalysis = 0;
      AssignBands(peaks);
      PublishSpectra();
    }
  }

  FilterBlock(channelBuffers, nFrames);
  // A non-finite input sample spoils this block; the next one starts afresh.
  for (auto& band : bands)
    if (band->IsActive()) band->filter.resetIfNotFinite();
  PublishBands();
}

// Appends the channel mean of every frame, dropping as many of the oldest.
// Of a block longer than the FIFO only its newest fftSize frames can stay,
// so only those are fed.
void ResonanceSuppressor::FeedFifo(double** channelBuffers, int nFrames) {
  const double scale = 1.0 / channels;
  const std::size_t n = fifo.size();
  const int first = std::max(0, nFrames - fftSize);
  for (int i = first; i < nFrames; ++i) {
    double s = 0.0;
    for (int c = 0; c < channels; ++c) s += channelBuffers[c][i];
    const double mean = s * scale;
    fifo[fifoStart] = std::isfinite(mean) ? mean : FiniteMean(channelBuffers, channels, i, scale);
    if (++fifoStart == n) fifoStart = 0;
  }
}

void ResonanceSuppressor::Analyse() {
  const std::size_t n = static_cast<std::size_t>(fftSize);
  const std::size_t half = n / 2;

  // Window the FIFO, oldest sample first. The input is real: an even size
  // takes the real transform, which gives the same bins in half the time.
  const std::size_t older = n - fifoStart;
  const double* __restrict oldest = fifo.data() + fifoStart;
  const double* __restrict newest = fifo.data();  // continues the oldest after older samples
  const double* __restrict win = window.data();
  if (fft.HasRealTransform()) {
    tl::WindowToSingle(oldest, win, older, fftInput.data());
    tl::WindowToSingle(newest, win + older, fifoStart, fftInput.data() + older);
    fft.ForwardReal(fftInput.data(), fftOutput.data());
  } else {
    for (std::size_t i = 0; i < older; ++i) fftBuffer[i] = {static_cast<float>(oldest[i] * win[i]), 0.0f};
    for (std::size_t i = 0; i < fifoStart; ++i)
      fftBuffer[older + i] = {static_cast<float>(newest[i] * win[older + i]), 0.0f};
    fft.Forward(fftBuffer.data(), fftOutput.data());
  }

  const tl::DetectionRange range = GetDetectionRange();

  const double scale = 2.0 / (static_cast<double>(fftSize) * 0.5);
  tl::MagnitudeSpectrum(fftOutput.data(), static_cast<int>(half), scale, magnitudes.data());

  tl::MovingAverage(magnitudes.data(), static_cast<int>(half), averagingBins, smoothed.data());

  peaks.Clear();
  for (int i = range.kLow; i < range.kHigh; ++i) {
    const auto bin = static_cast<std::size_t>(i);
    const int hz = BinHz(i);
    double w;
    if (preEqDirty) {
      const double f = hz;
      w = 1.0 * preEq[0]->magnitude(f) * preEq[1]->magnitude(f) * preEq[2]->magnitude(f) *
          preEq[3]->magnitude(f);
      preEqWeights[bin] = w;
    } else {
      w = preEqWeights[bin];
    }
    magnitudes[bin] = static_cast<float>(static_cast<double>(magnitudes[bin]) * w);

    const double d = tl::PeakExcess(magnitudes[bin], smoothed[bin]);
    if (!(d > 0.0)) continue;
    peaks.SetExcess(hz, d);
    const float r = smoothed[bin] / magnitudes[bin];
    if (r < 1.0f) peaks.SetCutRatio(hz, static_cast<double>(r));
  }
  preEqDirty = false;
}

int ResonanceSuppressor::FindBand(int hz) { return FindBandAmong(hz, CountActiveBands()); }

int ResonanceSuppressor::CountActiveBands() const {
  int active = 0;
  for (const auto& band : bands)
    if (band->IsActive()) ++active;
  return active;
}

int ResonanceSuppressor::FindBandAmong(int hz, int active) {
  if (active >= numFilters) return -1;
  for (int i = 0; i < kNumBands; ++i) {
    const DynamicBand& band = *bands[static_cast<std::size_t>(i)];
    if (band.IsActive() && band.filter.getFreq() == hz) return i;
  }
  for (int i = 0; i < kNumBands; ++i) {
    DynamicBand& band = *bands[static_cast<std::size_t>(i)];
    if (!band.IsActive()) {
      band.Retune(hz);
      return i;
    }
  }
  return -1;
}

// Gives the peaks, largest excess first, to the bands; every band that got
// none releases toward 0.
void ResonanceSuppressor::AssignBands(const tl::PeakTable& found) {
  std::size_t numCandidates = 0;
  for (std::size_t p = 0; p < found.Size() && p < candidates.size(); ++p)
    candidates[numCandidates++] = {static_cast<double>(found[p].hz), found[p].excess};
  tl::SortPeaks(candidates.data(), candidates.data() + numCandidates);

  bool updated[kNumBands] = {};
  std::size_t numClaims = 0;
  // Only the update below changes which bands are active: the count is kept
  // up to date here instead of recounted for every candidate.
  int active = CountActiveBands();
  for (std::size_t c = 0; c < numCandidates; ++c) {
    // At the limit no candidate gets a band, and only an update could free
    // one: the rest would just claim ranges that nothing reads.
    if (active >= numFilters) break;
    const int f = static_cast<int>(candidates[c].freqHz);
    bool claimed = false;
    for (std::size_t r = 0; r < numClaims && !claimed; ++r) claimed = claims[r].Contains(f);
    if (claimed) continue;
    const int k = FindBandAmong(f, active);
    if (k >= 0) {
      DynamicBand& band = *bands[static_cast<std::size_t>(k)];
      const bool wasActive = band.IsActive();
      band.Follow(tl::CutTarget(found.CutRatio(f)));
      active += (band.IsActive() ? 1 : 0) - (wasActive ? 1 : 0);
      updated[k] = true;
    }
    claims[numClaims++] = tl::MakeClaimedRange(f, filtersQ);
  }
  for (int i = 0; i < kNumBands; ++i)
    if (!updated[i]) bands[static_cast<std::size_t>(i)]->Follow(0.0);
}

// Active bands filter in series, several at a time: their recursions overlap.
void ResonanceSuppressor::FilterBlock(double** channelBuffers, int nFrames) {
  eqBand* active[kNumBands];
  int count = 0;
  for (auto& band : bands) {
    if (!band->IsActive()) continue;
    band->filter.setGain(-band->level * band->reduction);
    active[count++] = &band->filter;
  }
  eqBand::processSeries(active, count, channelBuffers, nFrames, seriesLanes);
}

void ResonanceSuppressor::PublishBands() {
  tl::BandsSnapshot& s = bandViews.Back();
  for (int i = 0; i < kNumBands; ++i) {
    const DynamicBand& band = *bands[static_cast<std::size_t>(i)];
    tl::BandView& v = s.bands[static_cast<std::size_t>(i)];
    v.level = band.level;
    v.gain = band.filter.getGain();
    v.freq = band.filter.getFreq();
    v.sampleRate = band.filter.getSampleRate();
  }
  bandViews.Publish();
}

void ResonanceSuppressor::PublishSpectra() {
  tl::SpectrumSnapshot& s = spectra.Back();
  s.fftSize = fftSize;
  std::copy(magnitudes.begin(), magnitudes.end(), s.magnitudes.begin());
  std::copy(smoothed.begin(), smoothed.end(), s.smoothed.begin());
  spectra.Publish();
}
