/*
 * Keeps the full parameter array and passes all of it to doSetParams on each change.
 */
#include "engine/dsp/filter.h"

namespace Dsp {

Filter::~Filter() = default;

Params Filter::getDefaultParams() const {
  Params defaults;
  const int count = getNumParams();
  // Only the first getNumParams slots, at most kMaxParams, take defaults from getParamInfo.
  for (int i = 0; i < count && i < kMaxParams; ++i) defaults[i] = getParamInfo(i).defaultValue;
  return defaults;
}

void Filter::setParams(const Params& parameters) {
  m_params = parameters;
  doSetParams(m_params);
}

void Filter::setParam(int index, double value) {
  // An index out of range changes nothing and skips doSetParams.
  if (index < 0 || index >= kMaxParams) return;
  m_params[index] = value;
  doSetParams(m_params);
}

int Filter::findParamId(int id) const {
  // Searches downward, so with duplicate ids the highest index wins; an id that is absent gives
  // -1.
  for (int i = getNumParams() - 1; i >= 0; --i) {
    if (getParamId(i) == id) return i;
  }
  return -1;
}

void Filter::setParamById(int id, double value) {
  const int index = findParamId(id);
  if (index >= 0) setParam(index, value);
}

}  // namespace Dsp
