// State streams handed over by the host.
#pragma once

#include "formats/vst3/vst3_abi.h"
#include "framework/byte_chunk.h"

namespace tl::vst3 {

// Beyond this a stream is not a state of ours.
inline constexpr int kMaxStateStreamBytes = 16 * 1024 * 1024;

// Reads from the stream's position to its end. False when the stream fails or
// holds more than kMaxStateStreamBytes.
bool ReadWholeStream(IBStream& stream, iplug::IByteChunk& chunk);
// False unless every byte was written.
bool WriteChunk(IBStream& stream, const iplug::IByteChunk& chunk);

}  // namespace tl::vst3
