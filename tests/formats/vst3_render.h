// Renders a whole signal through a VST 3 instance, or through the framework's
// host interface directly for comparison, block by block.
#pragma once

#include <functional>
#include <vector>

#include "framework/host_interface.h"
#include "tests/formats/vst3_test_host.h"

namespace tl_test::vst3 {

using Signal = std::vector<std::vector<double>>;
// Called before block number `block` to fill that block's parameter changes.
using ChangesForBlock = std::function<void(int block, ParameterChanges& changes)>;

// Block lengths are taken from `blockSizes` in turn (0 allowed) until the
// signal is used up. S is the host's sample type; results come back as double.
template <class S>
Signal Render(Vst3Instance& instance, const Signal& input, const std::vector<int>& blockSizes,
              bool inPlace = false, const ChangesForBlock& changesFor = {})
{
  const int channels = static_cast<int>(input.size());
  const int frames = static_cast<int>(input[0].size());
  std::vector<std::vector<S>> in(input.size()), out(input.size());
  for (std::size_t c = 0; c < input.size(); ++c)
  {
    in[c].assign(input[c].begin(), input[c].end());
    out[c].assign(input[c].size(), S(0));
  }
  std::vector<S*> inPtrs(input.size()), outPtrs(input.size());
  ParameterChanges changes;
  int pos = 0;
  for (int block = 0; pos < frames || block == 0; ++block)
  {
    const int n = std::min(blockSizes[static_cast<std::size_t>(block) % blockSizes.size()], frames - pos);
    for (std::size_t c = 0; c < input.size(); ++c)
    {
      inPtrs[c] = in[c].data() + pos;
      outPtrs[c] = inPlace ? inPtrs[c] : out[c].data() + pos;
    }
    changes.Clear();
    if (changesFor)
      changesFor(block, changes);
    instance.Process(inPtrs.data(), outPtrs.data(), channels, n, &changes);
    pos += n;
    if (block > 100000)
      break;  // a block list of zeros only
  }
  Signal result(input.size());
  for (std::size_t c = 0; c < input.size(); ++c)
    result[c].assign((inPlace ? in : out)[c].begin(), (inPlace ? in : out)[c].end());
  return result;
}

// The same blocks through HostInterface, no format in between.
template <class S>
Signal RenderDirect(iplug::HostInterface& host, const Signal& input, const std::vector<int>& blockSizes)
{
  const int channels = static_cast<int>(input.size());
  const int frames = static_cast<int>(input[0].size());
  std::vector<std::vector<S>> in(input.size()), out(input.size());
  for (std::size_t c = 0; c < input.size(); ++c)
  {
    in[c].assign(input[c].begin(), input[c].end());
    out[c].assign(input[c].size(), S(0));
  }
  std::vector<const S*> inPtrs(input.size());
  std::vector<S*> outPtrs(input.size());
  int pos = 0;
  for (int block = 0; pos < frames; ++block)
  {
    const int n = std::min(blockSizes[static_cast<std::size_t>(block) % blockSizes.size()], frames - pos);
    for (std::size_t c = 0; c < input.size(); ++c)
    {
      inPtrs[c] = in[c].data() + pos;
      outPtrs[c] = out[c].data() + pos;
    }
    if constexpr (sizeof(S) == sizeof(float))
      host.ProcessFloat(inPtrs.data(), channels, outPtrs.data(), channels, n);
    else
      host.ProcessDouble(inPtrs.data(), channels, outPtrs.data(), channels, n);
    pos += n;
    if (block > 100000)
      break;
  }
  Signal result(input.size());
  for (std::size_t c = 0; c < input.size(); ++c)
    result[c].assign(out[c].begin(), out[c].end());
  return result;
}

}  // namespace tl_test::vst3
