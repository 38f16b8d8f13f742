#pragma once

#include <string_view>
#include <vector>

namespace iplug {

struct IOConfig
{
  int nInputs = 0;
  int nOutputs = 0;
};

// Parses "1-1 2-2": input-output pairs separated by white space. Malformed
// pairs are skipped.
std::vector<IOConfig> ParseChannelIO(std::string_view text);

}  // namespace iplug
