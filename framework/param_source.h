#pragma once

namespace iplug {

// Where a parameter change comes from.
enum EParamSource
{
  kReset = 0,         // the start-up pass when the host opens the instance
  kHost = 1,          // host automation
  kPresetRecall = 2,  // a restored state, preset or program file
  kUI = 3,            // the editor
};

}  // namespace iplug
