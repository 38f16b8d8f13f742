// Abstract filter: a design with up to eight parameters by index, its target
// response, and block processing of double or float channels.
#pragma once

#include <complex>

#include "engine/dsp/params.h"

namespace Dsp {

class Filter {
 public:
  virtual ~Filter();

  virtual Kind getKind() const = 0;
  virtual int getNumParams() const = 0;
  // The parameter id the design keeps at this index.
  virtual int getParamId(int index) const = 0;
  // Name and default of the parameter at this index.
  virtual ParamInfo getParamInfo(int index) const = 0;

  // The design's defaults by index, 0 past its parameter count.
  Params getDefaultParams() const;
  const Params& getParams() const { return m_params; }

  void setParams(const Params& parameters);
  // An index outside 0..7 is ignored.
  void setParam(int index, double value);
  // The index holding `id`, searched from the last index down; -1 when absent.
  int findParamId(int id) const;
  // setParam at the index holding `id`; nothing when the design lacks it.
  void setParamById(int id, double value);

  // Complex response of the target coefficients at f / fs, over all sections.
  virtual std::complex<double> response(double normalizedFrequency) const = 0;

  // Zeroes the filter state only.
  virtual void reset() = 0;
  // Whether the filter state of every channel is finite.
  virtual bool isStateFinite() const = 0;

  virtual void process(int numSamples, double* const* channels) = 0;
  virtual void process(int numSamples, float* const* channels) = 0;

 protected:
  Filter() = default;
  Filter(const Filter&) = default;
  Filter& operator=(const Filter&) = default;

  virtual void doSetParams(const Params& parameters) = 0;

  Params m_params;
};

}  // namespace Dsp
