#pragma once

#include <cstdint>

#include "formats/cli/command_line.h"

namespace tlcli {

struct RenderSummary
{
  int64_t frames = 0;
  int sampleRate = 0;
  int channels = 0;
  double wallSeconds = 0.0;  // the whole command, file I/O included
  int64_t clippedSamples = 0;
  int64_t promisedFrames = 0;     // by INPUT's header; above `frames` when INPUT was cut short
  int64_t nonFiniteSamples = 0;   // NaN or infinite samples in INPUT
};

// Renders INPUT to OUTPUT as the options say. Throws CliError; on any failure
// OUTPUT and the files to save are left as they were.
RenderSummary RenderFile(const RenderOptions& options);

// The render command: RenderFile, then the summary line unless quiet.
int RunRenderCommand(const RenderOptions& options);

}  // namespace tlcli
