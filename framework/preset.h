#pragma once

#include <string>

#include "framework/byte_chunk.h"

namespace iplug {

// One preset slot: whether it holds anything, its name and its stored state.
struct IPreset
{
  static constexpr int kMaxNameBytes = 255;

  bool mInitialized = false;
  std::string mName;
  IByteChunk mChunk;
};

}  // namespace iplug
