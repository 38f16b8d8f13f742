/*
 * Maps each parameter id to its display name and default; any other id, including the -1 an
 * out-of-range index gives, yields id -1, an empty name and 0.
 */
#include "engine/dsp/params.h"

namespace Dsp {

ParamInfo getParamInfo(int id) {
  switch (id) {
    case idSampleRate: return {idSampleRate, "Sample Rate", 44100.0};
    case idFrequency: return {idFrequency, "Cutoff Frequency", 2000.0};
    case idQ: return {idQ, "Resonance", 1.0};
    case idBandwidth: return {idBandwidth, "Bandwidth (Octaves)", 1.0};
    case idBandwidthHz: return {idBandwidthHz, "Bandwidth (Hz)", 500.0};
    case idGain: return {idGain, "Gain", -6.0};
    case idSlope: return {idSlope, "Slope", 1.0};
    case idOrder: return {idOrder, "Order", 1.0};
    default: return {-1, "", 0.0};
  }
}

// Same id and default as the cutoff frequency; only the name differs.
ParamInfo getCenterFrequencyInfo() { return {idFrequency, "Center Frequency", 2000.0}; }

}  // namespace Dsp
