// Parameter ids, kinds and the parameter set shared by every filter design.
#pragma once

namespace Dsp {

enum ParamID {
  idSampleRate = 0,
  idFrequency = 1,
  idQ = 2,
  idBandwidth = 3,
  idBandwidthHz = 4,
  idGain = 5,
  idSlope = 6,
  idOrder = 7
};

enum Kind {
  kindLowPass = 0,
  kindHighPass = 1,
  kindBandPass = 2,
  kindBandStop = 3,
  kindLowShelf = 4,
  kindHighShelf = 5,
  kindBandShelf = 6,
  kindOther = 7
};

constexpr int kMaxParams = 8;

// Eight values by the design's parameter index; zero unless set.
struct Params {
  double value[kMaxParams] = {};

  double& operator[](int i) { return value[i]; }
  double operator[](int i) const { return value[i]; }
};

struct ParamInfo {
  int id;
  const char* name;
  double defaultValue;
};

// The library's name and default for a parameter id. The frequency id is
// named "Cutoff Frequency" here; designs around a centre use
// getCenterFrequencyInfo() instead. An unknown id gives {-1, "", 0}.
ParamInfo getParamInfo(int id);
ParamInfo getCenterFrequencyInfo();

}  // namespace Dsp
