// RBJ cookbook biquad designs.
//
// Each set-up turns its arguments into (a0, a1, a2, b0, b1, b2) and hands
// them to the section's store. Arguments are not checked. These inputs give
// non-finite coefficients, which never crash anything but reach the filter
// state and stay there until reset:
//   - BandPass2, BandStop: f at or within a few hertz of fs/2 (w0 near pi:
//     the sine is tiny and sinh of the bandwidth term overflows), and a sine
//     of exactly 0 (f = 0), a division by 0.
//   - BandShelf: a bandwidth so wide (hundreds of octaves) that alpha * A
//     or alpha / A overflows although sinh does not.
//   - AllPass: Q = 0. LowShelf, HighShelf: S = 0.
//   - every design: a sample rate of 0, or a non-finite argument other than
//     a bandwidth of BandShelf.
// BandShelf stays finite where the others overflow: near fs/2 its edges reach
// past Nyquist and, as sinh grows, the section tends to a flat gain of A^2;
// where sinh overflows alpha is held at kBandShelfAlphaLimit, which gives that
// flat gain too (see bandShelfTerms). At f = 0 it takes alpha = 0, the
// identity.
// A bandwidth of 0 stays finite (BandShelf: identity, BandPass2: silence,
// BandStop: a notch of no width). Frequencies above fs/2 are mirrored by the
// wrap of the angle; the fast sine and cosine wrap only once, so beyond
// 1.5 fs (angles outside +-3pi) the coefficients have no meaning.
#pragma once

#include <cmath>

#include "engine/dsp/cascade.h"
#include "engine/dsp/fast_math.h"
#include "engine/dsp/glide.h"
#include "engine/dsp/params.h"

namespace Dsp::RBJ {

struct Coefficients {
  double a0, a1, a2, b0, b1, b2;
};

// Sine and cosine from the standard library, for comparisons with fastSinCos.
void librarySinCos(double x, double* sine, double* cosine);

inline double angle(double sampleRate, double frequency) { return frequency * 6.283185307179586 / sampleRate; }

// Square root of the shelf and peak amplitude.
inline double gainFactor(double gainDb) { return std::pow(10.0, gainDb / 40.0); }

// The band-shelf terms that depend on fs, f and the bandwidth only.
struct BandShelfTerms {
  double cs;
  double alpha;
};

// Stands in for an alpha whose sinh overflowed. Past about 1e17 the section's
// normalised coefficients no longer change (a2 / a0 is -1, a1 / a0 and
// b1 / a0 vanish beside 1): a flat gain of A^2, as for the finite designs
// beside it. 1e300 keeps alpha * A and alpha / A finite for gains within
// +-330 dB.
inline constexpr double kBandShelfAlphaLimit = 1e300;

// Peaking section: H(s) = (s^2 + s (A / Q) + 1) / (s^2 + s / (A Q) + 1), alpha = sin(w0) sinh(ln2/2 BW w0 / sin(w0)).
template <class SinCos>
inline BandShelfTerms bandShelfTerms(double sampleRate, double centerFrequency, double bandWidth, SinCos sinCos) {
  const double w0 = angle(sampleRate, centerFrequency);
  double sn = 0.0;
  double cs = 0.0;
  sinCos(w0, &sn, &cs);
  if (sn == 0.0) return {cs, 0.0};
  // ln(2) / 2
  const double alpha = sn * std::sinh(bandWidth * 0.34657359027997264 * w0 / sn);
  // Overflows with w0 near pi (f within a few hertz of fs/2 at low Q), or
  // for an infinite bandwidth.
  return {cs, std::isfinite(alpha) ? alpha : kBandShelfAlphaLimit};
}

inline Coefficients bandShelfCoefficients(const BandShelfTerms& t, double A) {
  return {1.0 + t.alpha / A, -2.0 * t.cs, 1.0 - t.alpha / A, 1.0 + t.alpha * A, -2.0 * t.cs, 1.0 - t.alpha * A};
}

// Raw coefficients of the designs that use the fast arithmetic; the setups
// below store exactly these.
inline Coefficients bandShelfCoefficients(double sampleRate, double centerFrequency, double gainDb,
                                          double bandWidth) {
  return bandShelfCoefficients(bandShelfTerms(sampleRate, centerFrequency, bandWidth, fastSinCos),
                               gainFactor(gainDb));
}
Coefficients lowShelfCoefficients(double sampleRate, double cutoffFrequency, double gainDb, double shelfSlope);
Coefficients highShelfCoefficients(double sampleRate, double cutoffFrequency, double gainDb, double shelfSlope);

// One biquad section whose set-up writes through setCoefficients.
class BiquadDesign : public Cascade<1> {
 public:
  void setCoefficients(const Coefficients& c) { section(0).setCoefficients(c.a0, c.a1, c.a2, c.b0, c.b1, c.b2); }
};

class BandPass2 : public BiquadDesign {
 public:
  void setup(double sampleRate, double centerFrequency, double bandWidth);
};

class BandStop : public BiquadDesign {
 public:
  void setup(double sampleRate, double centerFrequency, double bandWidth);
};

class LowShelf : public BiquadDesign {
 public:
  void setup(double sampleRate, double cutoffFrequency, double gainDb, double shelfSlope) {
    setCoefficients(lowShelfCoefficients(sampleRate, cutoffFrequency, gainDb, shelfSlope));
  }
};

class HighShelf : public BiquadDesign {
 public:
  void setup(double sampleRate, double cutoffFrequency, double gainDb, double shelfSlope) {
    setCoefficients(highShelfCoefficients(sampleRate, cutoffFrequency, gainDb, shelfSlope));
  }
};

class BandShelf : public BiquadDesign {
 public:
  void setup(double sampleRate, double centerFrequency, double gainDb, double bandWidth) {
    setCoefficients(bandShelfCoefficients(sampleRate, centerFrequency, gainDb, bandWidth));
  }
};

class AllPass : public BiquadDesign {
 public:
  void setup(double sampleRate, double phaseFrequency, double q);
};

namespace Design {

// Parameter i of a design is argument i of its set-up.

struct BandPass2 : RBJ::BandPass2 {
  static constexpr Kind kKind = kindBandPass;
  static constexpr int kNumParams = 3;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idFrequency, idBandwidth};
  static constexpr bool kCenterFrequency = true;
  void setParams(const Params& p) { setup(p[0], p[1], p[2]); }
};

struct BandStop : RBJ::BandStop {
  static constexpr Kind kKind = kindBandStop;
  static constexpr int kNumParams = 3;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idFrequency, idBandwidth};
  static constexpr bool kCenterFrequency = true;
  void setParams(const Params& p) { setup(p[0], p[1], p[2]); }
};

struct LowShelf : RBJ::LowShelf {
  static constexpr Kind kKind = kindLowShelf;
  static constexpr int kNumParams = 4;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idFrequency, idGain, idSlope};
  static constexpr bool kCenterFrequency = false;
  void setParams(const Params& p) { setup(p[0], p[1], p[2], p[3]); }
};

struct HighShelf : RBJ::HighShelf {
  static constexpr Kind kKind = kindHighShelf;
  static constexpr int kNumParams = 4;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idFrequency, idGain, idSlope};
  static constexpr bool kCenterFrequency = false;
  void setParams(const Params& p) { setup(p[0], p[1], p[2], p[3]); }
};

struct AllPass : RBJ::AllPass {
  static constexpr Kind kKind = kindOther;
  static constexpr int kNumParams = 3;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idFrequency, idQ};
  static constexpr bool kCenterFrequency = true;
  void setParams(const Params& p) { setup(p[0], p[1], p[2]); }
};

struct BandShelf : RBJ::BandShelf {
  static constexpr Kind kKind = kindBandShelf;
  static constexpr int kNumParams = 4;
  static constexpr int kParamIds[kNumParams] = {idSampleRate, idFrequency, idGain, idBandwidth};
  static constexpr bool kCenterFrequency = true;
  void setParams(const Params& p) { setup(p[0], p[1], p[2], p[3]); }

  // The Fast gain glide one sample at a time, so that loops running several
  // filters side by side compute the same coefficients as glide does.
  // A(g + step) = A(g) * 10^(step / 40); one pow per block instead of one per
  // sample. The drift is a few ulps per sample, far below 1e-9.
  class GainGlide {
   public:
    // What the glide carries from sample to sample, for loops that keep
    // several glides side by side in vector lanes.
    struct Values {
      double alpha, b1, A, inverseA, ratio, inverseRatio;
    };

    GainGlide() = default;
    explicit GainGlide(const Values& v)
        : m_alpha(v.alpha), m_b1(v.b1), m_A(v.A), m_inverseA(v.inverseA), m_ratio(v.ratio),
          m_inverseRatio(v.inverseRatio) {}
    Values values() const { return {m_alpha, m_b1, m_A, m_inverseA, m_ratio, m_inverseRatio}; }
    // Moves reached[2] to the block's first sample.
    GainGlide(Params& reached, const BandShelfTerms& terms, double gainStep)
        : m_alpha(terms.alpha), m_b1(-2.0 * terms.cs) {
      reached[2] += gainStep;
      m_A = gainFactor(reached[2]);
      m_inverseA = 1.0 / m_A;
      m_ratio = gainFactor(gainStep);
      m_inverseRatio = 1.0 / m_ratio;
    }

    // To the next sample.
    void advance(double& gain, double gainStep) {
      gain += gainStep;
      m_A *= m_ratio;
      m_inverseA *= m_inverseRatio;
    }

    void coefficients(Biquad& out) const {
      const double alphaA = m_alpha * m_A;
      const double alphaOverA = m_alpha * m_inverseA;
      const double a0 = 1.0 + alphaOverA;
      const double scale = 1.0 / a0;
      const double b1n = m_b1 * scale;
      out.setNormalized(a0, b1n, (1.0 - alphaOverA) * scale, (1.0 + alphaA) * scale, b1n, (1.0 - alphaA) * scale);
    }

   private:
    double m_alpha = 0.0;
    double m_b1 = 0.0;
    double m_A = 1.0;
    double m_inverseA = 1.0;
    double m_ratio = 1.0;
    double m_inverseRatio = 1.0;
  };

  // Whether glide sets up only the gain per sample rather than everything.
  static bool glidesGainOnly(const Params& reached, const double* step) {
    return reached[0] + step[0] == reached[0] && reached[3] + step[3] == reached[3] && std::isfinite(step[2]);
  }

  // Moves the parameters that do not glide to the block's first sample and
  // returns the terms they give.
  static BandShelfTerms startGainGlide(Params& reached, const Params& target, const double* step) {
    reached[0] += step[0];
    reached[3] += step[3];
    reached[1] = target[1];
    return bandShelfTerms(reached[0], reached[1], reached[3], fastSinCos);
  }

  // Leaves the design set up as glide does: for the glide's current sample.
  void endGainGlide(const GainGlide& gainGlide) { gainGlide.coefficients(section(0)); }

  // Transition set-up (see GlidePath). While only the gain moves (sample
  // rate and bandwidth do not change when their step is added; the frequency
  // never glides), the angle, its sine and cosine and alpha stay the same for
  // the whole block. A glide restarted every block leaves the bandwidth a few
  // ulps short of its target with a step too small to move it, so the test is
  // whether adding the step changes the value, not whether the step is 0.
  template <class Fn>
  DSP_INLINE_GLIDE void glide(Params& reached, const Params& target, const double* step, int numSamples, GlidePath path, Fn&& fn) {
    if (path == GlidePath::Literal || !glidesGainOnly(reached, step)) {
      literalGlide(*this, reached, target, step, numSamples, fn);
      return;
    }
    if (numSamples <= 0) return;
    // A step that does not move the value leaves the same value however often it is added.
    const BandShelfTerms terms = startGainGlide(reached, target, step);
    Biquad coefficients;
    if (path == GlidePath::Exact) {
      for (int j = 0; j < numSamples; ++j) {
        reached[2] += step[2];
        const Coefficients c = bandShelfCoefficients(terms, gainFactor(reached[2]));
        coefficients.setCoefficients(c.a0, c.a1, c.a2, c.b0, c.b1, c.b2);
        fn(j, &coefficients, 1);
      }
    } else {
      GainGlide gainGlide(reached, terms, step[2]);
      for (int j = 0; j < numSamples; ++j) {
        if (j > 0) gainGlide.advance(reached[2], step[2]);
        gainGlide.coefficients(coefficients);
        fn(j, &coefficients, 1);
      }
    }
    section(0) = coefficients;
  }
};

}  // namespace Design

}  // namespace Dsp::RBJ
