// The resonance suppression engine: analysis FIFO and windowed FFT, peak
// detection against the smoothed spectrum, a pool of 50 dynamic peaking cuts
// and four pre-analysis EQ bands that weight the detection.
//
// Threading. Process, SetChannels and SetSampleRate run on the processing
// side (the audio thread, or the host's set-up thread while no block runs);
// only that side touches the bands' filter objects and the analysis buffers.
// - Setters may be called from any thread, the audio thread included. They
//   only store into atomics (SharedSettings) and raise a flag; Process takes
//   the flags at the start of the next block, before any filtering, and hands
//   the new values to its bands (Q to all 50 bands, new coefficients for
//   attack and release, pre-EQ values to its own pre-EQ bands, which also marks
//   the weights for recomputation).
// - After every block, and after every analysis, Process publishes what the
//   curves need through lock-free triple buffers: the bands' levels and the
//   settings last handed to their filters, and the two spectra. Publishing
//   never waits and never allocates.
// - The curves read the newest complete snapshot and evaluate responses with
//   design objects of their own; the pre-EQ curve uses the pre-EQ settings,
//   and the filters curve the filter count and Q, as last set, so both follow
//   the editor while no audio runs. So a curve never takes eqBandApplyMutex and never reaches a
//   filter object that a rebuild may replace. Curve calls are serialised among
//   themselves by a mutex that the processing side never takes.
#pragma once

#include <complex>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/analysis_steps.h"
#include "engine/band_response.h"
#include "engine/dynamic_band.h"
#include "engine/engine_snapshot.h"
#include "engine/eq_band.h"
#include "engine/fft.h"
#include "engine/shared_settings.h"
#include "engine/triple_buffer.h"

class ResonanceSuppressor {
 public:
  static constexpr int kNumBands = tl::kNumDynamicBands;
  static constexpr int kNumPreEqBands = tl::kNumPreEqBands;

  ResonanceSuppressor();
  ~ResonanceSuppressor();
  ResonanceSuppressor(const ResonanceSuppressor&) = delete;
  ResonanceSuppressor& operator=(const ResonanceSuppressor&) = delete;

  // Once, right after construction; allocates. Throws std::invalid_argument
  // for n < 2.
  void SetFftSize(int n);
  // Processing side; rebuilds every band's filter objects.
  void SetSampleRate(int fs);
  // Processing side; 1 or 2 (other counts are clamped to that range).
  void SetChannels(int n);
  // Audio thread, in place on GetChannels() buffers of nFrames samples.
  void Process(double** channels, int nFrames);
  // Processing side: how the band filters compute their glides (see
  // eqBand::setGlidePath); Fast unless a measurement asks for Literal.
  void SetGlidePath(Dsp::GlidePath path);
  // Processing side: how many bands filter side by side (see
  // eqBand::processSeries); the widest the processor runs unless a test or a
  // measurement asks for another. A width the processor lacks gives the
  // widest it has.
  void SetSeriesLanes(Dsp::SeriesLanes lanes);
  Dsp::SeriesLanes GetSeriesLanes() const { return seriesLanes; }

  // Any thread; applied by Process at the start of the next block.
  void SetAveragingBins(int n);
  void SetLowerLimit(int hz);
  void SetUpperLimit(int hz);
  void SetNumFilters(int n);
  void SetFiltersQ(double q);
  void SetAttack(int ms);
  void SetRelease(int ms);
  void SetGainReduction(double g);
  void SetPreEqBypass(int band, bool bypass);
  void SetPreEqGain(int band, double dB);
  void SetPreEqFreq(int band, double hz);  // truncated to whole hertz
  void SetPreEqQ(int band, double q);

  // Analyser curves, dB per frequency; read only published snapshots.
  std::vector<double> RawCurve(int count, std::vector<double> freqs);
  std::vector<double> SmoothCurve(int count, std::vector<double> freqs);
  std::vector<double> FiltersCurve(int count, std::vector<double> freqs);
  std::vector<double> EqCurve(int count, std::vector<double> freqs);
  std::vector<double> MakeLogFrequencies(int count, double lo, double hi) const;

  // Settings as last set.
  int GetAveragingBins() const;
  int GetLowerLimit() const;
  int GetUpperLimit() const;
  int GetNumFilters() const;
  double GetFiltersQ() const;
  int GetAttack() const;
  int GetRelease() const;
  double GetGainReduction() const;
  int GetSampleRate() const;
  int GetChannels() const;
  bool GetPreEqBypass(int band) const;
  double GetPreEqGain(int band) const;
  int GetPreEqFreq(int band) const;
  double GetPreEqQ(int band) const;

  // Processing-side state, for tests: call only while no block runs.
  const DynamicBand& GetBand(int i) const { return *bands[static_cast<std::size_t>(i)]; }
  const eqBand& GetPreEqBand(int j) const { return *preEq[static_cast<std::size_t>(j)]; }
  int GetFftSize() const { return fftSize; }
  int GetBlockSize() const { return blockSize; }
  int GetSamplesSinceAnalysis() const { return samplesSinceAnalysis; }
  bool IsPreEqDirty() const { return preEqDirty; }
  const std::vector<double>& GetWindow() const { return window; }
  const std::vector<float>& GetMagnitudes() const { return magnitudes; }
  const std::vector<float>& GetSmoothed() const { return smoothed; }
  const std::vector<double>& GetPreEqWeights() const { return preEqWeights; }
  const tl::PeakTable& GetPeaks() const { return peaks; }
  tl::DetectionRange GetDetectionRange() const;

  // Processing side. Process calls these after each analysis; tests call them
  // with peaks of their own.
  // Gives the peaks, largest excess first, to the band pool; every band that
  // got none releases toward 0.
  void AssignBands(const tl::PeakTable& found);
  // The band that takes a peak at hz (retuning a free one), or -1.
  int FindBand(int hz);

 private:
  void ApplyPendingSettings();
  void FeedFifo(double** channelBuffers, int nFrames);
  void Analyse();
  void FilterBlock(double** channelBuffers, int nFrames);
  void PublishBands();
  void PublishSpectra();
  void RefreshCoefficients();
  // Times the envelopes by the samples between two analyses.
  void SetUpdateInterval(int samples);
  int CountActiveBands() const;
  // FindBand with the number of active bands already counted.
  int FindBandAmong(int hz, int active);
  // Whole-hertz frequency of bin i: i x fs / N, truncated.
  int BinHz(int i) const {
    const long long product = static_cast<long long>(i) * sampleRate;
    return static_cast<int>(fftShift >= 0 ? product >> fftShift : product / fftSize);
  }

  // Processing side.
  int fftSize = 8192;
  int fftShift = 13;  // log2(fftSize) for powers of two, else -1
  int samplesSinceAnalysis = 0;
  int sampleRate = 44100;
  int averagingBins = 2;
  int numFilters = 10;
  int channels = 2;
  int attackMs = 100;
  int releaseMs = 1000;
  int blockSize = 512;        // length of the last block
  int updateInterval = 512;   // samples the last analysis covered: one envelope update
  int lowerLimitHz = 50;
  int upperLimitHz = 10000;
  double filtersQ = 4.0;
  double gainReduction = 0.5;
  bool preEqDirty = true;
  Dsp::SeriesLanes seriesLanes = Dsp::widestSeriesLanes();
  std::vector<double> fifo;  // ring: fifoStart is the oldest sample
  std::size_t fifoStart = 0;
  std::vector<float> fftInput;                // real transform input
  std::vector<std::complex<float>> fftBuffer;  // complex transform input (odd sizes)
  std::vector<std::complex<float>> fftOutput;
  std::vector<float> magnitudes;  // N/2
  std::vector<float> smoothed;    // N/2
  std::vector<double> window;
  tl::PeakTable peaks;            // with the cut ratios
  std::vector<tl::PeakCandidate> candidates;
  std::vector<tl::ClaimedRange> claims;
  std::vector<std::unique_ptr<DynamicBand>> bands;
  std::vector<std::unique_ptr<eqBand>> preEq;
  std::vector<double> preEqWeights;
  tl::ForwardFft fft;

  // Shared.
  tl::SharedSettings settings;
  tl::TripleBuffer<tl::SpectrumSnapshot> spectra;
  tl::TripleBuffer<tl::BandsSnapshot> bandViews;

  // Curve side.
  std::mutex curveMutex;
  std::vector<double> eqCurve;
  tl::BandShelfResponse curveBands[kNumBands];
  tl::BandShelfResponse curvePreEq[kNumPreEqBands];
};
