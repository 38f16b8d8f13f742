#include "formats/cli/header_frames.h"

#include <sndfile.h>

#include <array>
#include <cstring>
#include <fstream>

namespace tlcli {

namespace {

// Enough for any real header; a file of endless small chunks is given up on.
constexpr int kMaxChunks = 4096;

// The WAV/AIFF 32-bit size field holding this means "unknown" (streamed).
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;

int BytesPerSample(int format)
{
  switch (format & SF_FORMAT_SUBMASK)
  {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

uint32_t Word(const std::array<char, 8>& bytes, std::size_t at, bool bigEndian)
{
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
  {
    const auto byte = static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + (bigEndian ? i : 3 - i)]));
    value = (value << 8) | byte;
  }
  return value;
}

// Walks the chunks after the 12-byte form header and calls `found` with the
// first chunk named `id` and its size; false when it is not reached.
template <class Found>
bool FindChunk(std::ifstream& in, const char* id, bool bigEndian, Found found)
{
  in.seekg(12);
  std::array<char, 8> header{};
  for (int n = 0; n < kMaxChunks && in.read(header.data(), 8); ++n)
  {
    const uint32_t size = Word(header, 4, bigEndian);
    if (std::memcmp(header.data(), id, 4) == 0)
      return found(size);
    // Chunks are padded to an even length.
    in.seekg(static_cast<std::streamoff>(size) + (size & 1u), std::ios::cur);
  }
  return false;
}

}  // namespace

std::optional<int64_t> HeaderFrameCount(const std::string& path, int format, int channels)
{
  const int major = format & SF_FORMAT_TYPEMASK;
  const int frameBytes = BytesPerSample(format) * channels;
  if (frameBytes <= 0)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::array<char, 8> form{};
  std::array<char, 8> kind{};
  if (!in.read(form.data(), 8) || !in.read(kind.data(), 4))
    return std::nullopt;

  std::optional<int64_t> frames;
  if ((major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) &&
      (std::memcmp(form.data(), "RIFF", 4) == 0 || std::memcmp(form.data(), "RIFX", 4) == 0))
  {
    const bool bigEndian = form[3] == 'X';
    FindChunk(in, "data", bigEndian, [&](uint32_t size) {
      if (size != kUnknownSize)
        frames = static_cast<int64_t>(size / static_cast<uint32_t>(frameBytes));
      return true;
    });
  }
  else if (major == SF_FORMAT_AIFF && std::memcmp(form.data(), "FORM", 4) == 0)
  {
    FindChunk(in, "COMM", true, [&](uint32_t) {
      // numChannels (2 bytes), then numSampleFrames (4 bytes).
      std::array<char, 8> comm{};
      if (!in.read(comm.data(), 6))
        return false;
      frames = static_cast<int64_t>(Word(comm, 2, true));
      return true;
    });
  }
  return frames;
}

}  // namespace tlcli
