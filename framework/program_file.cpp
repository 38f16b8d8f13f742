/*
 * Writes and reads VST 2 program files whose fields are big-endian. FourCC, PutBE and GetBE
 * convert between four-byte values and bytes with the most significant byte first.
 * BuildProgramFile writes only the chunk kind, while ParseProgramFile accepts both the chunk kind
 * and the parameter kind. ParseProgramFile checks the header and copies the payload out without
 * interpreting it.
 */
#include "framework/program_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace iplug {

namespace {

constexpr int32_t FourCC(const char (&text)[5])
{
  // The first character goes into the high byte, so the bytes PutBE writes spell the text in
  // order.
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(text[3])));
}

constexpr int32_t kMagicCcnK = FourCC("CcnK");
constexpr int32_t kMagicFPCh = FourCC("FPCh");
constexpr int32_t kMagicFxCk = FourCC("FxCk");
constexpr int32_t kFormatVersion = 1;

void PutBE(std::vector<uint8_t>& out, int32_t value)
{
  const auto bits = static_cast<uint32_t>(value);
  out.push_back(static_cast<uint8_t>(bits >> 24));
  out.push_back(static_cast<uint8_t>(bits >> 16));
  out.push_back(static_cast<uint8_t>(bits >> 8));
  out.push_back(static_cast<uint8_t>(bits));
}

int32_t GetBE(const uint8_t* at)
{
  return static_cast<int32_t>((static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
                              (static_cast<uint32_t>(at[2]) << 8) | static_cast<uint32_t>(at[3]));
}

}  // namespace

std::vector<uint8_t> BuildProgramFile(int32_t uniqueID, int32_t pluginVersion, int32_t nParams,
                                      std::string_view programName, const uint8_t* chunk, std::size_t chunkSize)
{
  std::vector<uint8_t> file;
  file.reserve(kProgramHeaderSize + chunkSize);
  PutBE(file, kMagicCcnK);
  // The byte count covers the whole file, so a 100-byte chunk gives 160.
  PutBE(file, static_cast<int32_t>(chunkSize + kProgramHeaderSize));
  PutBE(file, kMagicFPCh);
  PutBE(file, kFormatVersion);
  PutBE(file, uniqueID);
  PutBE(file, pluginVersion);
  PutBE(file, nParams);

  // The field is zero-filled and gets at most 27 copied bytes, so it always ends in a zero byte; a
  // 30-byte name keeps its first 27 bytes.
  uint8_t name[kProgramNameBytes] = {};
  std::memcpy(name, programName.data(), std::min<std::size_t>(programName.size(), kProgramNameBytes - 1));
  file.insert(file.end(), name, name + kProgramNameBytes);

  PutBE(file, static_cast<int32_t>(chunkSize));
  if (chunkSize > 0)
    file.insert(file.end(), chunk, chunk + chunkSize);
  return file;
}

std::optional<ProgramFile> ParseProgramFile(const uint8_t* data, std::size_t size, int32_t uniqueID)
{
  // Both kinds have their first payload field at 56.
  if (!data || size < 56)
    return std::nullopt;
  if (GetBE(data) != kMagicCcnK || GetBE(data + 12) != kFormatVersion || GetBE(data + 16) != uniqueID)
    return std::nullopt;

  ProgramFile file;
  const auto* name = reinterpret_cast<const char*>(data + 28);
  // strnlen stops at 28, so a field with no zero byte still yields a bounded name.
  file.programName.assign(name, strnlen(name, kProgramNameBytes));

  // The byte count, the chunk length and the parameter count are not read:
  // other hosts and editors fill them in by differing conventions, and the
  // payload runs to the end of the file either way.
  const int32_t kind = GetBE(data + 8);
  if (kind == kMagicFPCh)
  {
    // The chunk payload starts at 60, so a chunk file shorter than that is refused; a file of
    // exactly 60 bytes gives an empty chunk.
    if (size < kProgramHeaderSize)
      return std::nullopt;
    file.kind = ProgramFile::Kind::kChunk;
    file.chunk.assign(data + kProgramHeaderSize, data + size);
    return file;
  }
  if (kind == kMagicFxCk)
  {
    file.kind = ProgramFile::Kind::kParams;
    // Trailing bytes that do not make a whole float are dropped, so a 66-byte file gives 2 values.
    const std::size_t nValues = (size - 56) / 4;
    file.values.resize(nValues);
    for (std::size_t i = 0; i < nValues; ++i)
      file.values[i] = std::bit_cast<float>(static_cast<uint32_t>(GetBE(data + 56 + 4 * i)));
    return file;
  }
  return std::nullopt;
}

}  // namespace iplug
