#pragma once

#include <cstddef>
#include <vector>

namespace tl_test {

// Planar audio buffers with the pointer arrays the process calls take.
template <class Sample>
struct PlanarBuffer
{
  PlanarBuffer(int channels, int frames)
    : data(static_cast<std::size_t>(channels), std::vector<Sample>(static_cast<std::size_t>(frames))),
      pointers(static_cast<std::size_t>(channels))
  {
    for (std::size_t c = 0; c < data.size(); ++c)
      pointers[c] = data[c].data();
  }
  int Channels() const { return static_cast<int>(data.size()); }
  int Frames() const { return data.empty() ? 0 : static_cast<int>(data[0].size()); }

  std::vector<std::vector<Sample>> data;
  std::vector<Sample*> pointers;
};

}  // namespace tl_test
