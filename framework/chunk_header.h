#pragma once

#include <cstdint>

namespace iplug {

// The 8-byte header the framework puts in front of a state chunk in program
// chunks and program files: the marker "tffp" and the chunk version, both
// little-endian int32.
inline constexpr int32_t kChunkMagic = 0x70666674;
inline constexpr int32_t kChunkVersion = 0x00010000;
inline constexpr int kChunkHeaderSize = 8;

}  // namespace iplug
