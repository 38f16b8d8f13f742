// Construction, set-up and settings of the engine.
#include "engine/resonance_suppressor.h"

#include <algorithm>
#include <stdexcept>

#include "engine/analysis_window.h"
#include "engine/log_frequencies.h"

using tl::SharedSettings;

namespace {
// Every setting store and load here uses relaxed order: each atomic value is read whole, but no
// order between two different settings follows from these calls.
constexpr auto kRelaxed = std::memory_order_relaxed;
}

// Builds kNumBands dynamic bands, each tuned to 1000 Hz and set from the member defaults for
// interval, rate, Q, attack and release. It then builds kNumPreEqBands enabled pre-EQ bands.
ResonanceSuppressor::ResonanceSuppressor() {
  bands.reserve(kNumBands);
  for (int i = 0; i < kNumBands; ++i) {
    bands.push_back(std::make_unique<DynamicBand>());
    DynamicBand& band = *bands.back();
    band.SetBlockSize(updateInterval);
    band.SetSampleRate(sampleRate);
    band.Retune(1000);
    band.filter.setQ(filtersQ);
    band.SetAttack(attackMs);
    band.SetRelease(releaseMs);
  }
  preEq.reserve(kNumPreEqBands);
  for (int j = 0; j < kNumPreEqBands; ++j) {
    preEq.push_back(std::make_unique<eqBand>());
    eqBand& band = *preEq.back();
    band.setSampleRate(sampleRate);
    // Analyse only asks these bands for magnitude() to weight detection bins, so one channel is
    // enough.
    band.setChannels(1);
    band.setEnabled(true);
  }
  // Publishes at once so FiltersCurve has band views to read before the first block.
  PublishBands();
}

ResonanceSuppressor::~ResonanceSuppressor() = default;

void ResonanceSuppressor::SetFftSize(int n) {
  // The check runs before any state changes, so an invalid size leaves every buffer as it was.
  if (n < 2) throw std::invalid_argument("FFT size must be at least 2");
  fft.Prepare(n);
  fftSize = n;
  const auto size = static_cast<std::size_t>(n);
  const auto half = static_cast<std::size_t>(n / 2);
  fifo.assign(size, 0.0);
  // With the FIFO freshly zeroed, the ring restarts with its oldest sample at index 0.
  fifoStart = 0;
  // BinHz shifts when fftShift is at least 0 and divides otherwise. For n = 8192 the loop finds
  // 13, so i x fs >> 13; for n = 6000 it stays -1. The loop stops at 30 because 1 << 31 overflows
  // int.
  fftShift = -1;
  for (int shift = 0; shift < 31; ++shift)
    if ((1 << shift) == n) fftShift = shift;
  fftInput.assign(size, 0.0f);
  fftBuffer.assign(size, {0.0f, 0.0f});
  fftOutput.assign(size, {0.0f, 0.0f});
  // Only the first n/2 bins are kept, for example 4096 of 8192.
  magnitudes.assign(half, 0.0f);
  smoothed.assign(half, 0.0f);
  window = tl::MakeAnalysisWindow(n);
  preEqWeights.assign(half, 1.0);
  peaks.Clear();
  peaks.Reserve(half);
  // Sized to one entry per bin, so AssignBands and its claimed ranges never need to grow while
  // audio runs.
  candidates.assign(half, {0.0, 0.0});
  claims.assign(half, {});
  // Every triple-buffer slot gets half entries, so PublishSpectra's std::copy fits exactly;
  // fftSize lets the curves map bins to hertz.
  spectra.ForEachSlot([&](tl::SpectrumSnapshot& s) {
    s.fftSize = n;
    s.magnitudes.assign(half, 0.0f);
    s.smoothed.assign(half, 0.0f);
  });
}

void ResonanceSuppressor::SetSampleRate(int fs) {
  sampleRate = fs;
  // Stored in the atomic too, because the curves read the rate from settings rather than from this
  // member.
  settings.sampleRate.store(fs, kRelaxed);
  for (auto& band : bands) band->SetSampleRate(fs);
  // Coefficients are recomputed from each band's blocksPerSecond after the new rate is set on the
  // bands.
  RefreshCoefficients();
  for (auto& band : preEq) band->setSampleRate(fs);
  // The next Analyse recomputes the pre-EQ weights, whose responses and bin frequencies depend on
  // the rate.
  preEqDirty = true;
  PublishBands();
}

void ResonanceSuppressor::SetChannels(int n) {
  // The band filters hold objects for two channels at most.
  channels = std::clamp(n, 1, eqBand::kMaxChannels);
  settings.channels.store(channels, kRelaxed);
  for (auto& band : bands) band->filter.setChannels(channels);
}

void ResonanceSuppressor::SetGlidePath(Dsp::GlidePath path) {
  for (auto& band : bands) band->filter.setGlidePath(path);
}

void ResonanceSuppressor::SetSeriesLanes(Dsp::SeriesLanes lanes) {
  // A width the processor cannot run falls back to the widest it supports instead of being kept.
  seriesLanes = Dsp::supportsSeriesLanes(lanes) ? lanes : Dsp::widestSeriesLanes();
}

// These four raise no flag: ApplyPendingSettings loads them at the start of every block whatever
// bits are pending.
void ResonanceSuppressor::SetAveragingBins(int n) { settings.averagingBins.store(n, kRelaxed); }
void ResonanceSuppressor::SetLowerLimit(int hz) { settings.lowerLimitHz.store(hz, kRelaxed); }
void ResonanceSuppressor::SetUpperLimit(int hz) { settings.upperLimitHz.store(hz, kRelaxed); }
void ResonanceSuppressor::SetNumFilters(int n) { settings.numFilters.store(n, kRelaxed); }

void ResonanceSuppressor::SetFiltersQ(double q) {
  // The value is stored and its bit raised. Several calls before one block leave only the last
  // value, which is applied once.
  settings.filtersQ.store(q, kRelaxed);
  settings.Raise(SharedSettings::kFiltersQ);
}

void ResonanceSuppressor::SetAttack(int ms) {
  settings.attackMs.store(ms, kRelaxed);
  settings.Raise(SharedSettings::kAttack);
}

void ResonanceSuppressor::SetRelease(int ms) {
  settings.releaseMs.store(ms, kRelaxed);
  settings.Raise(SharedSettings::kRelease);
}

void ResonanceSuppressor::SetGainReduction(double g) {
  settings.gainReduction.store(g, kRelaxed);
  settings.Raise(SharedSettings::kGainReduction);
}

void ResonanceSuppressor::SetPreEqBypass(int band, bool bypass) {
  // An out-of-range index is ignored without storing or raising anything.
  if (band < 0 || band >= kNumPreEqBands) return;
  settings.preEq[band].bypass.store(bypass, kRelaxed);
  settings.Raise(SharedSettings::PreEqBit(band));
}

void ResonanceSuppressor::SetPreEqGain(int band, double dB) {
  if (band < 0 || band >= kNumPreEqBands) return;
  settings.preEq[band].gain.store(dB, kRelaxed);
  settings.Raise(SharedSettings::PreEqBit(band));
}

void ResonanceSuppressor::SetPreEqFreq(int band, double hz) {
  if (band < 0 || band >= kNumPreEqBands) return;
  // For example, 1000.7 Hz is stored as 1000.
  settings.preEq[band].freq.store(tl::TruncateToInt(hz), kRelaxed);
  settings.Raise(SharedSettings::PreEqBit(band));
}

void ResonanceSuppressor::SetPreEqQ(int band, double q) {
  if (band < 0 || band >= kNumPreEqBands) return;
  settings.preEq[band].q.store(q, kRelaxed);
  settings.Raise(SharedSettings::PreEqBit(band));
}

// The getters read the atomics, so they return a value as soon as it is set, before Process
// applies it.
int ResonanceSuppressor::GetAveragingBins() const { return settings.averagingBins.load(kRelaxed); }
int ResonanceSuppressor::GetLowerLimit() const { return settings.lowerLimitHz.load(kRelaxed); }
int ResonanceSuppressor::GetUpperLimit() const { return settings.upperLimitHz.load(kRelaxed); }
int ResonanceSuppressor::GetNumFilters() const { return settings.numFilters.load(kRelaxed); }
double ResonanceSuppressor::GetFiltersQ() const { return settings.filtersQ.load(kRelaxed); }
int ResonanceSuppressor::GetAttack() const { return settings.attackMs.load(kRelaxed); }
int ResonanceSuppressor::GetRelease() const { return settings.releaseMs.load(kRelaxed); }
double ResonanceSuppressor::GetGainReduction() const { return settings.gainReduction.load(kRelaxed); }
int ResonanceSuppressor::GetSampleRate() const { return settings.sampleRate.load(kRelaxed); }
int ResonanceSuppressor::GetChannels() const { return settings.channels.load(kRelaxed); }
bool ResonanceSuppressor::GetPreEqBypass(int band) const { return settings.preEq[band].bypass.load(kRelaxed); }
double ResonanceSuppressor::GetPreEqGain(int band) const { return settings.preEq[band].gain.load(kRelaxed); }
int ResonanceSuppressor::GetPreEqFreq(int band) const { return settings.preEq[band].freq.load(kRelaxed); }
double ResonanceSuppressor::GetPreEqQ(int band) const { return settings.preEq[band].q.load(kRelaxed); }

std::vector<double> ResonanceSuppressor::MakeLogFrequencies(int count, double lo, double hi) const {
  return tl::MakeLogFrequencies(count, lo, hi);
}

tl::DetectionRange ResonanceSuppressor::GetDetectionRange() const {
  // Built from the processing-side limits, which change only when ApplyPendingSettings copies them
  // in.
  return tl::MakeDetectionRange(lowerLimitHz, upperLimitHz, fftSize, sampleRate);
}

// Only when the interval changes, and the pow only when the whole updates per
// second do: a host that keeps its block length pays one comparison per
// analysis.
void ResonanceSuppressor::SetUpdateInterval(int samples) {
  if (samples == updateInterval) return;
  updateInterval = samples;
  // The front band stands for all of them, since every band gets the same block size and rate.
  const int updatesPerSecond = bands.front()->blocksPerSecond;
  for (auto& band : bands) band->SetBlockSize(samples);
  if (bands.front()->blocksPerSecond != updatesPerSecond) RefreshCoefficients();
}

// The bands share one rate and update interval, so each pow is worked out
// once per distinct blocks-per-second rather than once per band.
void ResonanceSuppressor::RefreshCoefficients() {
  // -1 matches no real rate, so the first band always computes its coefficients.
  int blocksPerSecond = -1;
  double attackCoef = 0.0;
  double releaseCoef = 0.0;
  for (auto& band : bands) {
    if (band->blocksPerSecond != blocksPerSecond) {
      blocksPerSecond = band->blocksPerSecond;
      attackCoef = DynamicBand::Coefficient(blocksPerSecond, attackMs);
      releaseCoef = DynamicBand::Coefficient(blocksPerSecond, releaseMs);
    }
    band->attackCoef = attackCoef;
    band->releaseCoef = releaseCoef;
  }
}

// Hands every setting changed since the last block to the band objects.
void ResonanceSuppressor::ApplyPendingSettings() {
  // pending holds the bits raised since the previous Take; Q, attack, release, reduction and
  // pre-EQ are applied only through them.
  const std::uint32_t pending = settings.Take();

  averagingBins = settings.averagingBins.load(kRelaxed);
  numFilters = settings.numFilters.load(kRelaxed);
  const int lower = settings.lowerLimitHz.load(kRelaxed);
  const int upper = settings.upperLimitHz.load(kRelaxed);
  if (lower != lowerLimitHz || upper != upperLimitHz) {
    // Bins entering the range need their weights too.
    lowerLimitHz = lower;
    upperLimitHz = upper;
    preEqDirty = true;
  }
  // The unflagged settings above are applied even when no bit is pending.
  if (pending == 0) return;

  if (pending & SharedSettings::kFiltersQ) {
    filtersQ = settings.filtersQ.load(kRelaxed);
    for (auto& band : bands) band->filter.setQ(filtersQ);
  }
  // Either bit reloads both times, since RefreshCoefficients writes attack and release together.
  if (pending & (SharedSettings::kAttack | SharedSettings::kRelease)) {
    attackMs = settings.attackMs.load(kRelaxed);
    releaseMs = settings.releaseMs.load(kRelaxed);
    RefreshCoefficients();
  }
  if (pending & SharedSettings::kGainReduction) {
    gainReduction = settings.gainReduction.load(kRelaxed);
    // FilterBlock multiplies each band's level by this reduction to get the filter's cut.
    for (auto& band : bands) band->reduction = gainReduction;
  }
  for (int j = 0; j < kNumPreEqBands; ++j) {
    if (!(pending & SharedSettings::PreEqBit(j))) continue;
    const tl::PreEqSetting& s = settings.preEq[j];
    eqBand& band = *preEq[static_cast<std::size_t>(j)];
    const int freq = s.freq.load(kRelaxed);
    const double gain = s.gain.load(kRelaxed);
    const double q = s.q.load(kRelaxed);
    // Only changed values reach the band, so toggling bypass alone leaves its frequency, gain and
    // Q untouched.
    if (freq != band.getFreq()) band.setFreq(freq);
    if (gain != band.getGain()) band.setGain(gain);
    if (q != band.getQ()) band.setQ(q);
    band.setEnabled(!s.bypass.load(kRelaxed));
    // Any pre-EQ change, bypass included, alters the weights that Analyse multiplies into the
    // magnitudes.
    preEqDirty = true;
  }
}
