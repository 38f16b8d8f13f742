#pragma once

#include <string>
#include <vector>

#include "formats/cli/audio_file.h"
#include "formats/cli/command_line.h"

namespace tlcli {

struct ComponentLevel
{
  std::string label;
  double frequency = 0.0;
  double dryDb = 0.0;
  double processedDb = 0.0;
};

struct DemoReport
{
  std::vector<ComponentLevel> components;  // the resonances, then the tone's fundamental
  double broadbandDryDb = 0.0;             // the noise away from every planted component
  double broadbandProcessedDb = 0.0;
};

// Measures the planted components and the broadband noise in the dry and processed demo audio.
DemoReport MeasureDemo(const AudioData& dry, const AudioData& processed);

// "tavriklumeq demo [DIR]": synthesises the demo signal, renders it at the
// default settings (and once more with "Delta" on), writes dry.wav,
// processed.wav and delta.wav and prints the table.
int RunDemoCommand(const DemoOptions& options);

}  // namespace tlcli
