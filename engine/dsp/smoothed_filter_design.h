// A filter design whose parameters glide to each new target over a fixed
// number of samples. Parameter index 1 (the frequency of the RBJ designs, the
// order of the Butterworth designs) jumps to its target; the others move in a
// straight line from the values reached to the target, and the transition
// design is set up for every sample of the glide.
#pragma once

#include <algorithm>
#include <cstring>

#include "engine/dsp/filter_design.h"
#include "engine/dsp/glide.h"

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
