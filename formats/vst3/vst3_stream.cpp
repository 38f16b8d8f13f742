#include "formats/vst3/vst3_stream.h"

#include <algorithm>
#include <cstdint>

namespace tl::vst3 {

bool ReadWholeStream(IBStream& stream, iplug::IByteChunk& chunk)
{
  constexpr int32 kPiece = 4096;
  uint8_t buffer[kPiece];
  for (;;)
  {
    int32 got = 0;
    const tresult result = stream.read(buffer, kPiece, &got);
    got = std::clamp<int32>(got, 0, kPiece);
    if (chunk.Size() + got > kMaxStateStreamBytes)
      return false;
    if (got > 0)
      chunk.PutBytes(buffer, got);
    // Streams mark their end with an empty read, and some with a failing one.
    if (got == 0 || result != kResultOk)
      return result == kResultOk || chunk.Size() > 0;
  }
}

bool WriteChunk(IBStream& stream, const iplug::IByteChunk& chunk)
{
  // The interface takes a non-const buffer but only reads it.
  auto* data = const_cast<uint8_t*>(chunk.GetData());
  int32 done = 0;
  while (done < chunk.Size())
  {
    int32 written = 0;
    if (stream.write(data + done, chunk.Size() - done, &written) != kResultOk || written <= 0)
      return false;
    done += std::min(written, chunk.Size() - done);
  }
  return true;
}

}  // namespace tl::vst3
