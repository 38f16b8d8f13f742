// A filter design whose parameters glide to each new target over a fixed
// number of samples. Parameter index 1 (the frequency of the RBJ designs, the
// order of the Butterworth designs) jumps to its target; the others move in a
// straight line from the values reached to the target, and the transition
// design is set up for every sample of the glide.
#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/dsp/filter_design.h"
#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/glide.h"
#include "engine/dsp/shelf_series.h"

namespace Dsp {

template <class DesignClass, int Channels, class StateType>
class SmoothedFilterDesign : public FilterDesign<DesignClass, Channels, StateType> {
  using Base = FilterDesign<DesignClass, Channels, StateType>;
  using ChannelState = typename Base::ChannelState;

 public:
  // A negative length counts as 0: every set-up then acts at once.
  explicit SmoothedFilterDesign(int transitionSamples)
      : m_transitionSamples(transitionSamples > 0 ? transitionSamples : 0) {}

  void process(int numSamples, double* const* channels) override { processBlock(numSamples, channels); }
  void process(int numSamples, float* const* channels) override { processBlock(numSamples, channels); }

  // Filters numSamples samples of every channel in place. Does nothing before
  // the first set-up or for a block of 0 samples or fewer. Float samples are
  // filtered in double precision.
  template <class Sample>
  void processBlock(int numSamples, Sample* const* channels) {
    if (numSamples <= 0 || m_remainingSamples < 0) return;
    ChannelState state[Channels];
    for (int c = 0; c < Channels; ++c) state[c] = this->m_state[c];
    const int remaining = m_remainingSamples;
    const int inTransition = std::min(remaining, numSamples);
    if (inTransition > 0) {
      runTransition(inTransition, [&](int j, const Biquad* sections, int numSections) {
        for (int c = Channels - 1; c >= 0; --c) {
          channels[c][j] =
              static_cast<Sample>(state[c].process(static_cast<double>(channels[c][j]), sections, numSections));
        }
      });
    }
    if (remaining < numSamples) {
      for (int c = 0; c < Channels; ++c) {
        state[c].processRun(channels[c] + inTransition, numSamples - inTransition, this->m_design.getSections(),
                            this->m_design.getNumSections());
      }
    }
    for (int c = 0; c < Channels; ++c) this->m_state[c] = state[c];
  }

  // Filters `mine` through this object and `theirs` through `other`, giving
  // bit for bit what two separate process calls give. When both are in the
  // same transition state the per-sample coefficients are computed once.
  void processPair(SmoothedFilterDesign& other, int numSamples, double* mine, double* theirs)
    requires(Channels == 1)
  {
    if (&other == this || mine == theirs || !hasSameTransitionState(other)) {
      process(numSamples, &mine);
      other.process(numSamples, &theirs);
      return;
    }
    if (numSamples <= 0 || m_remainingSamples < 0) return;
    ChannelState first = this->m_state[0];
    ChannelState second = other.m_state[0];
    const int remaining = m_remainingSamples;
    const int inTransition = std::min(remaining, numSamples);
    if (inTransition > 0) {
      runTransition(inTransition, [&](int j, const Biquad* sections, int numSections) {
        mine[j] = first.process(mine[j], sections, numSections);
        theirs[j] = second.process(theirs[j], sections, numSections);
      });
      other.m_transitionParams = m_transitionParams;
      other.m_remainingSamples = m_remainingSamples;
      other.m_transitionDesign = m_transitionDesign;
    }
    if (remaining < numSamples) {
      // Equal parameters gave both objects the same target coefficients.
      ChannelState::processRunPair(first, second, mine + inTransition, theirs + inTransition,
                                   numSamples - inTransition, this->m_design.getSections(),
                                   this->m_design.getNumSections());
    }
    this->m_state[0] = first;
    other.m_state[0] = second;
  }

  // Filters the two channels through the pair (a, aOther) and then through
  // the pair (b, bOther), one sample of both pairs at a time so that their
  // recursions overlap; bit for bit what processPair on each pair gives.
  // Returns false, having changed nothing, unless each pair is in the same
  // transition state and glides on the Fast path without the literal set-up.
  static bool processSeries(SmoothedFilterDesign& a, SmoothedFilterDesign& aOther, SmoothedFilterDesign& b,
                            SmoothedFilterDesign& bOther, int numSamples, double* left, double* right)
    requires(Channels == 1 && requires { typename DesignClass::GainGlide; })
  {
    if (numSamples <= 0 || left == right || &a == &b || &a == &bOther || &aOther == &b || &aOther == &bOther)
      return false;
    SeriesBand sa;
    SeriesBand sb;
    if (!a.planSeries(aOther, numSamples, sa) || !b.planSeries(bOther, numSamples, sb)) return false;
    a.startSeries(aOther, sa);
    b.startSeries(bOther, sb);
    // Each band glides over its first samples and then holds its target.
    const int firstEnd = std::min(sa.inTransition, sb.inTransition);
    const int secondEnd = std::max(sa.inTransition, sb.inTransition);
    const int ends[3] = {firstEnd, secondEnd, numSamples};
    int begin = 0;
    for (const int end : ends) {
      if (end > begin) {
        const bool aMoves = begin < sa.inTransition && !sa.constant;
        const bool bMoves = begin < sb.inTransition && !sb.constant;
        const Biquad& aFixed = begin < sa.inTransition ? sa.fixed : sa.target;
        const Biquad& bFixed = begin < sb.inTransition ? sb.fixed : sb.target;
        if (aMoves && bMoves) {
          runSeries<true, true>(sa, aFixed, sb, bFixed, begin, end, left, right);
        } else if (aMoves) {
          runSeries<true, false>(sa, aFixed, sb, bFixed, begin, end, left, right);
        } else if (bMoves) {
          runSeries<false, true>(sa, aFixed, sb, bFixed, begin, end, left, right);
        } else {
          runSeries<false, false>(sa, aFixed, sb, bFixed, begin, end, left, right);
        }
        begin = end;
      }
    }
    a.endSeries(aOther, sa);
    b.endSeries(bOther, sb);
    return true;
  }

  // Filters the two channels through count pairs in series (firsts[i] on
  // left, seconds[i] on right), four or eight bands side by side in the lanes
  // of a register (see ShelfSeries); bit for bit what processPair on each
  // pair in turn gives. Returns false, having changed nothing, unless the
  // processor has the lanes, count fills one or two registers and every pair
  // is in the same transition state and glides its gain on the Fast path
  // through the block.
  static bool processSeriesSideBySide(SeriesLanes width, SmoothedFilterDesign* const* firsts,
                                      SmoothedFilterDesign* const* seconds, int count, int numSamples, double* left,
                                      double* right)
    requires(Channels == 1 && std::is_same_v<StateType, DirectFormII> && requires { typename DesignClass::GainGlide; })
  {
    const int lanesPerRegister = seriesWidth(width);
    if (lanesPerRegister < 4 || (count != lanesPerRegister && count != 2 * lanesPerRegister) || numSamples <= 0 ||
        left == right || !supportsSeriesLanes(width))
      return false;
    SeriesBand plans[ShelfSeries::kMaxBands];
    for (int i = 0; i < count; ++i) {
      for (int k = 0; k < i; ++k) {
        if (firsts[k] == firsts[i] || firsts[k] == seconds[i] || seconds[k] == firsts[i] || seconds[k] == seconds[i])
          return false;
      }
      if (!firsts[i]->planSeries(*seconds[i], numSamples, plans[i]) || plans[i].inTransition < numSamples ||
          plans[i].constant)
        return false;
    }
    ShelfSeries lanes;
    lanes.count = count;
    for (int i = 0; i < count; ++i) {
      SeriesBand& band = plans[i];
      firsts[i]->startSeries(*seconds[i], band);
      const auto glide = band.gainGlide.values();
      lanes.alpha[i] = glide.alpha;
      lanes.b1[i] = glide.b1;
      lanes.A[i] = glide.A;
      lanes.inverseA[i] = glide.inverseA;
      lanes.ratio[i] = glide.ratio;
      lanes.inverseRatio[i] = glide.inverseRatio;
      lanes.gain[i] = band.gain;
      lanes.gainStep[i] = band.step[2];
      const ChannelState* states[2] = {&band.first, &band.second};
      for (int c = 0; c < 2; ++c) {
        lanes.v1[c][i] = states[c]->getSection(0).getV1();
        lanes.v2[c][i] = states[c]->getSection(0).getV2();
        lanes.offset[c][i] = states[c]->getOffset();
      }
    }
    if (width == SeriesLanes::Eight)
      runShelfSeriesEightLanes(lanes, numSamples, left, right);
    else
      runShelfSeriesFourLanes(lanes, numSamples, left, right);
    for (int i = 0; i < count; ++i) {
      SeriesBand& band = plans[i];
      auto glide = band.gainGlide.values();
      glide.A = lanes.A[i];
      glide.inverseA = lanes.inverseA[i];
      band.gainGlide = typename DesignClass::GainGlide(glide);
      band.gain = lanes.gain[i];
      ChannelState* states[2] = {&band.first, &band.second};
      for (int c = 0; c < 2; ++c) {
        states[c]->getSection(0).setState(lanes.v1[c][i], lanes.v2[c][i]);
        states[c]->setOffset(lanes.offset[c][i]);
      }
      firsts[i]->endSeries(*seconds[i], band);
    }
    return true;
  }

  int getRemainingSamples() const { return m_remainingSamples; }
  const Params& getTransitionParams() const { return m_transitionParams; }
  int getTransitionSamples() const { return m_transitionSamples; }

  // Fast by default; Literal is the reference for comparisons.
  void setGlidePath(GlidePath path) { m_glidePath = path; }
  GlidePath getGlidePath() const { return m_glidePath; }

 protected:
  // The first set-up acts at once; every later one restarts a full
  // transition from the values reached.
  void doSetParams(const Params& parameters) override {
    // Bands hand over their gain every block, often unchanged: the same
    // values would give the same target coefficients.
    const bool sameTarget = m_remainingSamples >= 0 && sameBits(parameters, m_designParams);
    if (m_remainingSamples < 0) {
      m_remainingSamples = 0;
      m_transitionParams = parameters;
    } else {
      m_remainingSamples = m_transitionSamples;
    }
    if (!sameTarget) {
      this->m_design.setParams(parameters);
      m_designParams = parameters;
    }
  }

 private:
  template <class Fn>
  DSP_INLINE_GLIDE void runTransition(int numSamples, Fn&& filterSample) {
    // Divides what is left by the samples left, so the glide arrives after
    // exactly the transition length however the blocks are split.
    const double k = 1.0 / static_cast<double>(m_remainingSamples);
    double step[kMaxParams] = {};
    for (int i = 0; i < DesignClass::kNumParams; ++i) {
      if (i != 1) step[i] = (this->m_params[i] - m_transitionParams[i]) * k;
    }
    runGlide(m_transitionDesign, m_transitionParams, this->m_params, step, numSamples, m_glidePath, filterSample);
    m_remainingSamples -= numSamples;
    if (m_remainingSamples == 0) m_transitionParams = this->m_params;
  }

  // One pair of objects during processSeries.
  struct SeriesBand {
    int inTransition = 0;
    bool constant = true;  // no parameter moves during the transition
    double step[kMaxParams] = {};
    ChannelState first;
    ChannelState second;
    Biquad fixed;   // the transition's coefficients while constant
    Biquad target;  // after the transition
    typename DesignClass::GainGlide gainGlide;
    double gain = 0.0;
  };

  // What processPair would do with this block, without changing anything;
  // false where that is not a constant or a gain-only glide on the Fast path.
  bool planSeries(const SmoothedFilterDesign& other, int numSamples, SeriesBand& band) const {
    if (&other == this || m_remainingSamples < 0 || m_glidePath != GlidePath::Fast || !hasSameTransitionState(other))
      return false;
    // One section: the coefficients are handed over as they are.
    if (DesignClass::kMaxSections != 1 || this->m_design.getNumSections() != 1 ||
        m_transitionDesign.getNumSections() != 1)
      return false;
    band.inTransition = std::min(m_remainingSamples, numSamples);
    if (band.inTransition <= 0) return true;
    // As runTransition.
    const double k = 1.0 / static_cast<double>(m_remainingSamples);
    for (int i = 0; i < DesignClass::kNumParams; ++i) {
      if (i != 1) band.step[i] = (this->m_params[i] - m_transitionParams[i]) * k;
    }
    band.constant = allStepsZero(band.step, DesignClass::kNumParams);
    return band.constant || DesignClass::glidesGainOnly(m_transitionParams, band.step);
  }

  // The set-up that runGlide does before its first sample.
  void startSeries(const SmoothedFilterDesign& other, SeriesBand& band) {
    band.first = this->m_state[0];
    band.second = other.m_state[0];
    band.target = this->m_design.getSections()[0];
    if (band.inTransition <= 0) return;
    Params& reached = m_transitionParams;
    if (band.constant) {
      // As constantGlide.
      for (int i = 0; i < DesignClass::kNumParams; ++i) {
        if (i != 1) reached[i] += band.step[i];
      }
      reached[1] = this->m_params[1];
      m_transitionDesign.setParams(reached);
      band.fixed = m_transitionDesign.getSections()[0];
    } else {
      const auto terms = DesignClass::startGainGlide(reached, this->m_params, band.step);
      band.gainGlide = typename DesignClass::GainGlide(reached, terms, band.step[2]);
      band.gain = reached[2];
    }
  }

  // What runTransition and processPair do after the last sample.
  void endSeries(SmoothedFilterDesign& other, const SeriesBand& band) {
    if (band.inTransition > 0) {
      if (!band.constant) {
        m_transitionParams[2] = band.gain;
        m_transitionDesign.endGainGlide(band.gainGlide);
      }
      m_remainingSamples -= band.inTransition;
      if (m_remainingSamples == 0) m_transitionParams = this->m_params;
      other.m_transitionParams = m_transitionParams;
      other.m_remainingSamples = m_remainingSamples;
      other.m_transitionDesign = m_transitionDesign;
    }
    this->m_state[0] = band.first;
    other.m_state[0] = band.second;
  }

  // Samples [begin, end) through both pairs; a band that moves sets up its
  // coefficients per sample, the other keeps `fixed`.
  template <bool AMoves, bool BMoves>
  static void runSeries(SeriesBand& a, const Biquad& aFixed, SeriesBand& b, const Biquad& bFixed, int begin, int end,
                        double* left, double* right) {
    ChannelState aFirst = a.first;
    ChannelState aSecond = a.second;
    ChannelState bFirst = b.first;
    ChannelState bSecond = b.second;
    auto aGlide = a.gainGlide;
    auto bGlide = b.gainGlide;
    double aGain = a.gain;
    double bGain = b.gain;
    const double aStep = a.step[2];
    const double bStep = b.step[2];
    Biquad aCoefficients = aFixed;
    Biquad bCoefficients = bFixed;
    // Sample j's coefficients of each band that moves.
    const auto setUpSample = [&](int j) {
      if constexpr (AMoves) {
        if (j > 0) aGlide.advance(aGain, aStep);
        aGlide.coefficients(aCoefficients);
      }
      if constexpr (BMoves) {
        if (j > 0) bGlide.advance(bGain, bStep);
        bGlide.coefficients(bCoefficients);
      }
    };
#if defined(__GNUC__)
    if constexpr (std::is_same_v<StateType, DirectFormII>) {
      // Both channels in one register: the same operations in the same
      // order as DirectFormII::process1, lane by lane.
      using Lanes = double __attribute__((vector_size(16)));
      const auto state = [](const ChannelState& l, const ChannelState& r, Lanes& v1, Lanes& v2, Lanes& offset) {
        v1 = Lanes{l.getSection(0).getV1(), r.getSection(0).getV1()};
        v2 = Lanes{l.getSection(0).getV2(), r.getSection(0).getV2()};
        offset = Lanes{l.getOffset(), r.getOffset()};
      };
      const auto store = [](ChannelState& l, ChannelState& r, Lanes v1, Lanes v2, Lanes offset) {
        l.getSection(0).setState(v1[0], v2[0]);
        r.getSection(0).setState(v1[1], v2[1]);
        l.setOffset(offset[0]);
        r.setOffset(offset[1]);
      };
      const auto section = [](Lanes in, const Biquad& s, Lanes& v1, Lanes& v2, Lanes& offset) {
        offset = -offset;
        const Lanes a1 = Lanes{s.getA1(), s.getA1()};
        const Lanes a2 = Lanes{s.getA2(), s.getA2()};
        const Lanes b0 = Lanes{s.getB0(), s.getB0()};
        const Lanes b1 = Lanes{s.getB1(), s.getB1()};
        const Lanes b2 = Lanes{s.getB2(), s.getB2()};
        const Lanes w = in - a1 * v1 - a2 * v2 + offset;
        const Lanes out = b0 * w + b1 * v1 + b2 * v2;
        v2 = v1;
        v1 = w;
        return out;
      };
      Lanes aV1, aV2, aOffset, bV1, bV2, bOffset;
      state(aFirst, aSecond, aV1, aV2, aOffset);
      state(bFirst, bSecond, bV1, bV2, bOffset);
      for (int j = begin; j < end; ++j) {
        setUpSample(j);
        const Lanes x = Lanes{left[j], right[j]};
        const Lanes y = section(section(x, aCoefficients, aV1, aV2, aOffset), bCoefficients, bV1, bV2, bOffset);
        left[j] = y[0];
        right[j] = y[1];
      }
      store(aFirst, aSecond, aV1, aV2, aOffset);
      store(bFirst, bSecond, bV1, bV2, bOffset);
    } else
#endif
    {
      for (int j = begin; j < end; ++j) {
        setUpSample(j);
        const double l = aFirst.process(left[j], &aCoefficients, 1);
        const double r = aSecond.process(right[j], &aCoefficients, 1);
        left[j] = bFirst.process(l, &bCoefficients, 1);
        right[j] = bSecond.process(r, &bCoefficients, 1);
      }
    }
    a.first = aFirst;
    a.second = aSecond;
    b.first = bFirst;
    b.second = bSecond;
    a.gainGlide = aGlide;
    b.gainGlide = bGlide;
    a.gain = aGain;
    b.gain = bGain;
  }

  static bool sameBits(const Params& a, const Params& b) {
    return std::memcmp(a.value, b.value, sizeof(Params::value)) == 0;
  }

  bool hasSameTransitionState(const SmoothedFilterDesign& other) const {
    return m_remainingSamples == other.m_remainingSamples && m_transitionSamples == other.m_transitionSamples &&
           m_glidePath == other.m_glidePath && sameBits(this->m_params, other.m_params) &&
           sameBits(m_transitionParams, other.m_transitionParams);
  }

  int m_transitionSamples;
  Params m_transitionParams;
  DesignClass m_transitionDesign;
  int m_remainingSamples = -1;
  Params m_designParams;  // what `design` was last set up from
  GlidePath m_glidePath = GlidePath::Fast;
};

// Runs two single-channel objects over one block each, sharing the
// per-sample transition coefficients when their transition states match.
template <class S>
void processPair(S& left, S& right, int numSamples, double* l, double* r) {
  left.processPair(right, numSamples, l, r);
}

}  // namespace Dsp
