// One filter band: a filter of a chosen type at a frequency, Q and gain,
// applied in place to one or two channels, with its magnitude response.
// Each channel keeps one smoothed filter object per type; new settings glide
// in over 30 ms worth of samples.
#pragma once

#include <memory>
#include <mutex>

#include "engine/dsp/filter.h"
#include "engine/dsp/glide.h"
#include "engine/dsp/shelf_series.h"

enum FilterType {
  kButterworthLowPass = 0,
  kButterworthHighPass = 1,
  kRbjBandShelf = 2,
  kButterworthBandShelf = 3,
  kRbjLowShelf = 4,
  kButterworthLowShelf = 5,
  kRbjHighShelf = 6,
  kButterworthHighShelf = 7,
  kRbjBandPass = 8,
  kButterworthBandPass = 9,
  kRbjBandStop = 10,
  kRbjAllPass = 11,
  kNumFilterTypes = 12
};

enum StereoMode { kLeftRight = 0 };

// Held by every band while it hands a frequency, Q or gain to its objects.
extern std::mutex eqBandApplyMutex;

class eqBand final {
 public:
  static constexpr int kMaxChannels = 2;

  eqBand();
  ~eqBand();
  eqBand(const eqBand&) = delete;
  eqBand& operator=(const eqBand&) = delete;

  // Selects the type and applies frequency, Q and gain to it. A value outside
  // the table keeps the current type (and still re-applies).
  virtual void setType(int t);
  virtual void applyFreq();
  virtual void applyQ();
  virtual void applyGain();

  // Rebuilds every filter object for the new rate and re-applies the settings.
  void setSampleRate(int rate);
  // Stores the count, kept within 1 to 2, the channels the table holds. No
  // rebuild; a channel that comes back takes copies of the first channel's
  // objects (rate, settings, glide and state), since rebuilds and applies
  // passed it by while it was gone. Allocates nothing.
  void setChannels(int count);
  void setEnabled(bool on) { enabled = on; }
  void setStereoMode(int mode) { stereoMode = mode; }
  void setFreq(int hz);
  void setQ(double value);
  void setGain(double dB);
  int getFreq() const { return freq; }

  // Clears the filter state of the current type's objects.
  void reset();
  // Clears it only where a non-finite sample has reached it, so that the
  // next block filters afresh instead of giving non-finite output for good.
  void resetIfNotFinite();
  // Filters `channels` buffers in place, enabled or not.
  void process(double** channelBuffers, int nFrames);
  // Filters through `first` and then through `second`, bit for bit as
  // first.process and then second.process; stereo band shelves on a shared
  // glide run both bands in one pass over the samples.
  static void processSeries(eqBand& first, eqBand& second, double** channelBuffers, int nFrames);
  // Filters through count bands in order, bit for bit as their process calls
  // one after the other: Scalar makes exactly those calls, Two runs the bands
  // by pairs (processSeries), Four and Eight run one or two registers' worth
  // of four or eight bands side by side where they glide alike and the
  // processor has the lanes, and the rest by pairs.
  static void processSeries(eqBand* const* bands, int count, double** channelBuffers, int nFrames,
                            Dsp::SeriesLanes lanes);
  // Linear magnitude of the target response at hz; 1.0 when not enabled.
  double magnitude(double hz) const;

  void buildFilters();
  void destroyFilters();

  // How the objects compute their per-sample glide coefficients: Fast (the
  // default) shares work between samples and, for two channels gliding alike,
  // between the channels; Literal runs the full set-up per object and sample,
  // the reference for measurements. Kept across rebuilds.
  void setGlidePath(Dsp::GlidePath path);

  // Inspection.
  int getSampleRate() const { return sampleRate; }
  int getChannels() const { return channels; }
  int getOrder() const { return order; }
  double getGain() const { return gain; }
  double getQ() const { return q; }
  int getType() const { return type; }
  int getStereoMode() const { return stereoMode; }
  bool isEnabled() const { return enabled; }
  const Dsp::Filter* getFilter(int filterType, int channel) const {
    return filters[filterType][channel].get();
  }

  // Glide length: floor(0.03 x rate), the product in double.
  static int transitionSamplesFor(int rate);
  // Width in octaves from a Q; the band-pass kind uses 3 x q.
  static double octavesFromQ(double qValue, bool bandPassKind);

 private:
  int sampleRate = 44100;
  int channels = 2;
  int freq = 1000;
  int order = 4;
  double gain = 0.0;
  double q = 0.707;
  int stereoMode = kLeftRight;
  int type = kRbjBandShelf;
  bool enabled = false;
  std::unique_ptr<Dsp::Filter> filters[kNumFilterTypes][kMaxChannels];
  std::mutex filterMutex;
  Dsp::GlidePath glidePath = Dsp::GlidePath::Fast;
};
