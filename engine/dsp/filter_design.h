// The layers between Filter and the smoothed design: the design's parameter
// plumbing and response, and the per-channel filter state.
#pragma once

#include <complex>

#include "engine/dsp/cascade_state.h"
#include "engine/dsp/filter.h"

namespace Dsp {

// Forwards the kind, parameter count, ids and response to the static members and coefficients of
// DesignClass; m_design holds the target coefficients, and the filter state lives in FilterDesign
// below.
template <class DesignClass>
class FilterDesignBase : public Filter {
 public:
  Kind getKind() const override { return DesignClass::kKind; }
  int getNumParams() const override { return DesignClass::kNumParams; }

  // -1 past the design's parameter count.
  int getParamId(int index) const override {
    // An index outside the design gives -1, which Dsp::getParamInfo turns into {-1, "", 0}.
    return (index >= 0 && index < DesignClass::kNumParams) ? DesignClass::kParamIds[index] : -1;
  }

  ParamInfo getParamInfo(int index) const override {
    const int id = getParamId(index);
    // Designs with kCenterFrequency (band pass, band stop, all-pass, band shelf) name the
    // frequency "Center Frequency"; the shelves keep "Cutoff Frequency".
    if (id == idFrequency && DesignClass::kCenterFrequency) return getCenterFrequencyInfo();
    return Dsp::getParamInfo(id);
  }

  std::complex<double> response(double normalizedFrequency) const override {
    return m_design.response(normalizedFrequency);
  }

  // The target coefficients.
  const DesignClass& getDesign() const { return m_design; }

 protected:
  DesignClass m_design;
};

// Adds one CascadeState per channel, sized for the design's kMaxSections; reset and isStateFinite
// touch only these states and never the coefficients.
template <class DesignClass, int Channels, class StateType>
class FilterDesign : public FilterDesignBase<DesignClass> {
 public:
  static_assert(Channels >= 1);
  using ChannelState = CascadeState<StateType, DesignClass::kMaxSections>;

  void reset() override {
    for (ChannelState& s : m_state) s.reset();
  }

  bool isStateFinite() const override {
    for (const ChannelState& s : m_state)
      if (!s.isFinite()) return false;
    return true;
  }

 protected:
  ChannelState m_state[Channels];
};

}  // namespace Dsp
