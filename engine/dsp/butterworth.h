// Butterworth designs up to order 8: the analog prototype (poles on the unit
// circle), the analog frequency transformation and the bilinear transform
// with prewarping, as cascades of biquad sections. A first-order part (odd
// orders) is a section with a2 = b2 = 0.
//
// Frequencies are taken as angles pi * f / fs kept inside (0, pi/2): a
// frequency at or beyond fs/2 (or at or below 0) lands just inside the band
// instead of wrapping. The band designs centre on f exactly (0 dB for the
// band-pass, the full gain for the band-shelf); in the prewarped domain their
// band is tan(pi (f + w/2) / fs) - tan(pi (f - w/2) / fs) wide and its edges
// (-3.01 dB for the band-pass) lie geometrically around the centre. A width
// of 0 puts the poles on the unit circle, a negative one outside it. A sample rate of 0 or a non-finite
// argument gives non-finite coefficients; nothing is checked beyond that.
#pragma once

#include "engine/dsp/cascade.h"
#include "engine/dsp/params.h"

namespace Dsp::Butterworth {

constexpr int kMaxOrder = 8;

// The order a design takes from its parameter: truncated toward zero and
// kept within 1..8 (non-finite values give 1).
int orderFromParam(double value);

class LowPass : public Cascade<kMaxOrder / 2> {
 public:
  void setup(int order, double sampleRate, double cutoffFrequency);
};

class HighPass : public Cascade<kMaxOrder / 2> {
 public:
  void setup(int order, double sampleRate, double cutoffFrequency);
};

class BandPass : public Cascade<kMaxOrder> {
 public:
  void setup(int order, double sampleRate, double centerFrequency, double widthFrequency);
};

// Gain at DC, 0 dB at fs/2; the corner is where the power gain is halfway.
class LowShelf : public Cascade<kMaxOrder / 2> {
 public:
  void setup(int order, double sampleRate, double cutoffFrequency, double gainDb);
};

// 0 dB at DC, the gain at fs/2.
class HighShelf : public Cascade<kMaxOrder / 2> {
 public:
  void setup(int order, double sampleRate, double cutoffFrequency, double gainDb);
};

// The gain at the centre, 0 dB at DC and fs/2.
class BandShelf : public Cascade<kMaxOrder> {
 public:
  void setup(int order, double sampleRate, double centerFrequency, double widthFrequency, double gainDb);
};

namespace Design {

struct LowPass : Butterworth::LowPass {
  static constexpr Kind kKind = kindLowPass;
  static constexpr int kNumParams = 3;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idOrder, idFrequency};
  static constexpr bool kCenterFrequency = false;
  void setParams(const Params& p) { setup(orderFromParam(p[1]), p[0], p[2]); }
};

struct HighPass : Butterworth::HighPass {
  static constexpr Kind kKind = kindHighPass;
  static constexpr int kNumParams = 3;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idOrder, idFrequency};
  static constexpr bool kCenterFrequency = false;
  void setParams(const Params& p) { setup(orderFromParam(p[1]), p[0], p[2]); }
};

struct BandPass : Butterworth::BandPass {
  // The kind this design has always reported; callers only test for kindBandPass.
  static constexpr Kind kKind = kindHighPass;
  static constexpr int kNumParams = 4;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idOrder, idFrequency, idBandwidthHz};
  static constexpr bool kCenterFrequency = true;
  void setParams(const Params& p) { setup(orderFromParam(p[1]), p[0], p[2], p[3]); }
};

struct LowShelf : Butterworth::LowShelf {
  static constexpr Kind kKind = kindLowShelf;
  static constexpr int kNumParams = 4;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idOrder, idFrequency, idGain};
  static constexpr bool kCenterFrequency = false;
  void setParams(const Params& p) { setup(orderFromParam(p[1]), p[0], p[2], p[3]); }
};

struct HighShelf : Butterworth::HighShelf {
  static constexpr Kind kKind = kindHighShelf;
  static constexpr int kNumParams = 4;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idOrder, idFrequency, idGain};
  static constexpr bool kCenterFrequency = false;
  void setParams(const Params& p) { setup(orderFromParam(p[1]), p[0], p[2], p[3]); }
};

struct BandShelf : Butterworth::BandShelf {
  static constexpr Kind kKind = kindBandShelf;
  static constexpr int kNumParams = 5;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idOrder, idFrequency, idBandwidthHz, idGain};
  static constexpr bool kCenterFrequency = true;
  void setParams(const Params& p) { setup(orderFromParam(p[1]), p[0], p[2], p[3], p[4]); }
};

}  // namespace Design

}  // namespace Dsp::Butterworth
