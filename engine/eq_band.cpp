/*
 * Keeps one smoothed filter object per filter type and channel; only the objects of the current
 * type are set up and run. Each setter stores its value, and an apply step hands that value to
 * every channel of the current type while holding the shared apply mutex. A rate change rebuilds
 * every object and applies each setting again. Processing filters each channel in place, sets up
 * coefficients once for both channels of an RBJ band shelf, and chains several such bands, two at
 * a time or side by side in vector lanes.
 */
#include "engine/eq_band.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/dsp/butterworth.h"
#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/rbj.h"
#include "engine/dsp/smoothed_filter_design.h"

// Shared by every band, so parameter hand-overs from all bands are serialised against one another.
std::mutex eqBandApplyMutex;

namespace {

// One channel per object, because processPair and the series paths accept only single-channel
// designs.
template <class Design>
using Smoothed = Dsp::SmoothedFilterDesign<Design, 1, Dsp::DirectFormII>;

using BandShelfFilter = Smoothed<Dsp::RBJ::Design::BandShelf>;

// Calls fn with a std::type_identity of the smoothed design that the table
// holds for filterType.
template <class Fn>
decltype(auto) withFilterClass(int filterType, Fn&& fn) {
  namespace Bw = Dsp::Butterworth::Design;
  namespace Rbj = Dsp::RBJ::Design;
  // The static_casts in this file depend on this mapping matching what makeFilter built for the
  // same index; any type outside the listed cases gets the all-pass design.
  switch (filterType) {
    case kButterworthLowPass: return fn(std::type_identity<Smoothed<Bw::LowPass>>{});
    case kButterworthHighPass: return fn(std::type_identity<Smoothed<Bw::HighPass>>{});
    case kRbjBandShelf: return fn(std::type_identity<Smoothed<Rbj::BandShelf>>{});
    case kButterworthBandShelf: return fn(std::type_identity<Smoothed<Bw::BandShelf>>{});
    case kRbjLowShelf: return fn(std::type_identity<Smoothed<Rbj::LowShelf>>{});
    case kButterworthLowShelf: return fn(std::type_identity<Smoothed<Bw::LowShelf>>{});
    case kRbjHighShelf: return fn(std::type_identity<Smoothed<Rbj::HighShelf>>{});
    case kButterworthHighShelf: return fn(std::type_identity<Smoothed<Bw::HighShelf>>{});
    case kRbjBandPass: return fn(std::type_identity<Smoothed<Rbj::BandPass2>>{});
    case kButterworthBandPass: return fn(std::type_identity<Smoothed<Bw::BandPass>>{});
    case kRbjBandStop: return fn(std::type_identity<Smoothed<Rbj::BandStop>>{});
    default: return fn(std::type_identity<Smoothed<Rbj::AllPass>>{});
  }
}

std::unique_ptr<Dsp::Filter> makeFilter(int filterType, int transitionSamples, Dsp::GlidePath path) {
  return withFilterClass(filterType, [&](auto cls) -> std::unique_ptr<Dsp::Filter> {
    auto filter = std::make_unique<typename decltype(cls)::type>(transitionSamples);
    filter->setGlidePath(path);
    return filter;
  });
}

}  // namespace

eqBand::eqBand() { buildFilters(); }

eqBand::~eqBand() { destroyFilters(); }

// 30 ms, truncated: 44100 Hz gives 1323 samples and 48000 Hz gives 1440.
int eqBand::transitionSamplesFor(int rate) {
  return static_cast<int>(0.03 * static_cast<double>(rate));
}

// Returns log2(h + sqrt(h - 1)): Q 1 gives h 1.5 and about 1.14 octaves. Band-pass designs use
// three times the Q, so Q 1 gives about 0.37 octaves.
double eqBand::octavesFromQ(double qValue, bool bandPassKind) {
  const double qq = bandPassKind ? 3.0 * qValue : qValue;
  const double h = 1.0 + 1.0 / (2.0 * qq * qq);
  // The root is taken of h - 1, not of h * h - 1.
  const double s = (1.0 / (qq * qq) + 2.0) / 2.0 - 1.0;
  return std::log(h + std::sqrt(s)) / 0.6931471805599453;
}

void eqBand::buildFilters() {
  const int transition = transitionSamplesFor(sampleRate);
  std::lock_guard<std::mutex> lock(filterMutex);
  for (int c = 0; c < channels; ++c)
    for (int t = 0; t < kNumFilterTypes; ++t) filters[t][c] = makeFilter(t, transition, glidePath);
  for (int t = 0; t < kNumFilterTypes; ++t) {
    for (int c = 0; c < channels; ++c) {
      Dsp::Filter& f = *filters[t][c];
      Dsp::Params p = f.getDefaultParams();
      p[0] = sampleRate;
      p[1] = 8.0;  // the Butterworth order, or the RBJ frequency until one is applied
      // The first set-up of each smoothed object takes effect at once, without a transition.
      f.setParams(p);
    }
  }
}

void eqBand::destroyFilters() {
  std::lock_guard<std::mutex> lock(filterMutex);
  for (int t = 0; t < kNumFilterTypes; ++t)
    for (int c = 0; c < channels; ++c) filters[t][c].reset();
}

void eqBand::setChannels(int count) {
  // Clamped to 1..kMaxChannels, so 0 gives 1. Shrinking only lowers the count, and objects of
  // higher channels keep their state.
  const int n = count < 1 ? 1 : (count > kMaxChannels ? kMaxChannels : count);
  for (int c = channels; c < n; ++c) {
    for (int t = 0; t < kNumFilterTypes; ++t) {
      // The constructor builds every channel, so the slot holds an object of the same class.
      if (!filters[t][c]) continue;
      withFilterClass(t, [&](auto cls) {
        using Object = typename decltype(cls)::type;
        // Assigning through the concrete class copies the whole smoothed object, including filter
        // memory, transition and glide path, so a new channel continues where channel 0 is.
        static_cast<Object&>(*filters[t][c]) = static_cast<const Object&>(*filters[t][0]);
      });
    }
  }
  channels = n;
}

// Reaches every slot up to kMaxChannels, not only the channels in use, and is stored for the
// objects that buildFilters makes later.
void eqBand::setGlidePath(Dsp::GlidePath path) {
  glidePath = path;
  for (int t = 0; t < kNumFilterTypes; ++t) {
    for (int c = 0; c < kMaxChannels; ++c) {
      if (!filters[t][c]) continue;
      withFilterClass(t, [&](auto cls) {
        static_cast<typename decltype(cls)::type&>(*filters[t][c]).setGlidePath(path);
      });
    }
  }
}

// Rebuilding drops every object's filter memory and transition. The order goes to parameter 1 of
// each design that has one, where it jumps rather than glides. The three apply steps then run
// again, so the current type receives its values after the order.
void eqBand::setSampleRate(int rate) {
  sampleRate = rate;
  destroyFilters();
  buildFilters();
  setType(type);
  for (int t = 0; t < kNumFilterTypes; ++t) {
    for (int c = 0; c < channels; ++c) {
      Dsp::Filter& f = *filters[t][c];
      if (f.findParamId(Dsp::idOrder) >= 0) f.setParam(1, order);
    }
  }
  applyFreq();
  applyQ();
  applyGain();
}

// An out-of-range type keeps the previous type but still reapplies. Objects of other types keep
// their last values until their type is selected.
void eqBand::setType(int t) {
  if (t >= 0 && t < kNumFilterTypes) type = t;
  applyFreq();
  applyQ();
  applyGain();
}

void eqBand::applyFreq() {
  {
    std::lock_guard<std::mutex> lock(eqBandApplyMutex);
    for (int c = 0; c < channels; ++c) filters[type][c]->setParamById(Dsp::idFrequency, freq);
  }
  // This design derives its width in Hz from the frequency.
  if (type == kButterworthBandShelf) applyQ();
}

void eqBand::applyQ() {
  std::lock_guard<std::mutex> lock(eqBandApplyMutex);
  for (int c = 0; c < channels; ++c) {
    Dsp::Filter& f = *filters[type][c];
    // The first parameter the design has is used: Q, then width in octaves, then width in Hz (freq
    // x q), then slope. A design with none of these gets nothing.
    if (f.findParamId(Dsp::idQ) >= 0) {
      f.setParamById(Dsp::idQ, q);
    } else if (f.findParamId(Dsp::idBandwidth) >= 0) {
      f.setParamById(Dsp::idBandwidth, octavesFromQ(q, f.getKind() == Dsp::kindBandPass));
    } else if (f.findParamId(Dsp::idBandwidthHz) >= 0) {
      f.setParamById(Dsp::idBandwidthHz, freq * q);
    } else if (f.findParamId(Dsp::idSlope) >= 0) {
      f.setParamById(Dsp::idSlope, q);
    }
  }
}

void eqBand::applyGain() {
  std::lock_guard<std::mutex> lock(eqBandApplyMutex);
  for (int c = 0; c < channels; ++c) filters[type][c]->setParamById(Dsp::idGain, gain);
}

void eqBand::setFreq(int hz) {
  freq = hz;
  applyFreq();
}

void eqBand::setQ(double value) {
  q = value;
  applyQ();
}

void eqBand::setGain(double dB) {
  gain = dB;
  applyGain();
}

void eqBand::reset() {
  for (int c = 0; c < channels; ++c) filters[type][c]->reset();
}

void eqBand::resetIfNotFinite() {
  // Only channels whose state has gone non-finite are cleared; the others keep their memory.
  for (int c = 0; c < channels; ++c)
    if (!filters[type][c]->isStateFinite()) filters[type][c]->reset();
}

void eqBand::process(double** channelBuffers, int nFrames) {
  if (nFrames <= 0) return;
  // processPair falls back to two separate process calls when the channels' transition states
  // differ, so the output matches the loop below either way.
  if (channels == 2 && type == kRbjBandShelf && glidePath != Dsp::GlidePath::Literal) {
    // Both channels usually glide identically: one coefficient set-up per sample.
    Dsp::processPair(static_cast<BandShelfFilter&>(*filters[type][0]),
                     static_cast<BandShelfFilter&>(*filters[type][1]), nFrames, channelBuffers[0],
                     channelBuffers[1]);
    return;
  }
  for (int c = 0; c < channels; ++c) filters[type][c]->process(nFrames, &channelBuffers[c]);
}

void eqBand::processSeries(eqBand& first, eqBand& second, double** channelBuffers, int nFrames) {
  if (nFrames <= 0) return;
  const auto pairs = [](const eqBand& band) {
    return band.channels == 2 && band.type == kRbjBandShelf && band.glidePath == Dsp::GlidePath::Fast;
  };
  // processSeries returns false without changing anything when it cannot interleave the bands;
  // each band then runs in turn, first before second, as a chain.
  if (&first != &second && pairs(first) && pairs(second) &&
      BandShelfFilter::processSeries(static_cast<BandShelfFilter&>(*first.filters[kRbjBandShelf][0]),
                                     static_cast<BandShelfFilter&>(*first.filters[kRbjBandShelf][1]),
                                     static_cast<BandShelfFilter&>(*second.filters[kRbjBandShelf][0]),
                                     static_cast<BandShelfFilter&>(*second.filters[kRbjBandShelf][1]), nFrames,
                                     channelBuffers[0], channelBuffers[1])) {
    return;
  }
  first.process(channelBuffers, nFrames);
  second.process(channelBuffers, nFrames);
}

void eqBand::processSeries(eqBand* const* bands, int count, double** channelBuffers, int nFrames,
                           Dsp::SeriesLanes lanes) {
  if (nFrames <= 0) return;
  // Bands from `first` side by side in one or two registers of `wide`, if
  // they fill one and glide alike; returns how many went.
  const auto sideBySide = [&](Dsp::SeriesLanes wide, int first) {
    const int width = Dsp::seriesWidth(wide);
    if (Dsp::seriesWidth(lanes) < width || count - first < width || !Dsp::supportsSeriesLanes(wide)) return 0;
    // Two registers when enough bands remain: with four lanes and nine bands left, it takes eight.
    const int take = count - first >= 2 * width ? 2 * width : width;
    BandShelfFilter* firsts[Dsp::ShelfSeries::kMaxBands];
    BandShelfFilter* seconds[Dsp::ShelfSeries::kMaxBands];
    for (int k = 0; k < take; ++k) {
      eqBand& band = *bands[first + k];
      if (band.channels != 2 || band.type != kRbjBandShelf || band.glidePath != Dsp::GlidePath::Fast) return 0;
      firsts[k] = static_cast<BandShelfFilter*>(band.filters[kRbjBandShelf][0].get());
      seconds[k] = static_cast<BandShelfFilter*>(band.filters[kRbjBandShelf][1].get());
    }
    return BandShelfFilter::processSeriesSideBySide(wide, firsts, seconds, take, nFrames, channelBuffers[0],
                                                    channelBuffers[1])
               ? take
               : 0;
  };
  // The widest registers the bands fill, then pairs, then one band.
  int i = 0;
  // Example with Eight allowed and eleven qualifying bands: eight go side by side; of the three
  // left, four lanes do not fit, so a pair and then a single band follow.
  while (i < count) {
    int taken = sideBySide(Dsp::SeriesLanes::Eight, i);
    if (taken == 0) taken = sideBySide(Dsp::SeriesLanes::Four, i);
    // A Scalar setting skips pairing. The pair path itself falls back to running the bands one by
    // one, so two bands are done either way.
    if (taken == 0 && lanes != Dsp::SeriesLanes::Scalar && count - i >= 2) {
      processSeries(*bands[i], *bands[i + 1], channelBuffers, nFrames);
      taken = 2;
    }
    if (taken == 0) {
      bands[i]->process(channelBuffers, nFrames);
      taken = 1;
    }
    i += taken;
  }
}

double eqBand::magnitude(double hz) const {
  if (!enabled) return 1.0;
  // Disabled bands report unity. Channel 0 of the current type answers for all channels, with hz
  // given as a fraction of the rate: 1000 Hz at 48000 Hz is about 0.0208.
  const std::complex<double> r = filters[type][0]->response(hz / sampleRate);
  return std::hypot(r.real(), r.imag());
}
