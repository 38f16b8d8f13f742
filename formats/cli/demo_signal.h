#pragma once

#include <string>
#include <vector>

#include "formats/cli/audio_file.h"

namespace tlcli {

// A narrow component planted in the demo signal.
struct PlantedComponent
{
  std::string label;
  double frequency = 0.0;  // Hz
};

inline constexpr int kDemoSampleRate = 48000;
inline constexpr double kDemoSeconds = 10.0;

// Three sharp resonances (noise through very narrow band-passes) and the
// partials of a harmonic tone, in the order the demo reports them.
const std::vector<PlantedComponent>& DemoResonances();
// Every partial of the harmonic tone (kept out of the broadband measurement).
std::vector<double> DemoTonePartials();

// About 10 s of stereo 48 kHz audio: pink noise (independent per channel)
// with the resonances and the tone in the middle. The same every time.
AudioData SynthesizeDemoSignal();

}  // namespace tlcli
