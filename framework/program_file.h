#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iplug {

// The VST 2 program file layout (big-endian header of 60 bytes):
//   0 "CcnK", 4 byte count, 8 "FPCh" or "FxCk", 12 version 1, 16 unique ID,
//   20 plug-in version, 24 parameter count, 28 program name (28 bytes),
//   FPCh: 56 chunk length n, 60 the n chunk bytes;
//   FxCk: 56 one float per parameter (normalised).
struct ProgramFile
{
  enum class Kind
  {
    kChunk,   // "FPCh"
    kParams,  // "FxCk"
  };

  Kind kind = Kind::kChunk;
  std::string programName;    // up to the first zero byte of the field
  std::vector<uint8_t> chunk;  // kChunk: the bytes from 60 to the end
  std::vector<float> values;   // kParams: every whole float from 56 to the end
};

inline constexpr int kProgramNameBytes = 28;
inline constexpr int kProgramHeaderSize = 60;

// A chunk program file. The byte count holds the whole file length (chunk + 60);
// a name longer than 27 bytes is cut so that the field keeps a terminating zero.
std::vector<uint8_t> BuildProgramFile(int32_t uniqueID, int32_t pluginVersion, int32_t nParams,
                                      std::string_view programName, const uint8_t* chunk, std::size_t chunkSize);

// Accepts "CcnK" with version 1 and the given unique ID, of kind "FPCh" or
// "FxCk"; nullopt otherwise. The length and count fields are ignored: the
// chunk is everything from 60 to the end, the values every whole float from
// 56 on. Whether that holds what the reader needs is the reader's to decide.
std::optional<ProgramFile> ParseProgramFile(const uint8_t* data, std::size_t size, int32_t uniqueID);

}  // namespace iplug
