/*
 * Implements the byte buffer's raw and length-prefixed string access on top of a std::vector;
 * readers never touch bytes outside the vector and report a short chunk as -1.
 */
#include "framework/byte_chunk.h"

#include <climits>

namespace iplug {

int IByteChunk::PutBytes(const void* data, int size)
{
  if (size > 0 && data)
  {
    const auto* bytes = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), bytes, bytes + size);
  }
  return Size();
}

int IByteChunk::GetBytes(void* dest, int size, int startPos) const
{
  if (startPos < 0 || size < 0)
    return -1;
  // Summing in 64 bits keeps a large startPos + size from wrapping to a small, seemingly valid
  // end.
  const int64_t endPos = static_cast<int64_t>(startPos) + size;
  if (endPos > Size())
    return -1;
  if (size > 0)
    std::memcpy(dest, mBytes.data() + startPos, static_cast<std::size_t>(size));
  return static_cast<int>(endPos);
}

int IByteChunk::PutStr(std::string_view text)
{
  const auto length = static_cast<int32_t>(text.size());
  Put(&length);
  return PutBytes(text.data(), length);
}

int IByteChunk::GetStr(std::string& text, int startPos) const
{
  text.clear();
  int32_t length = 0;
  const int textPos = Get(&length, startPos);
  if (textPos < 0)
    return -1;

  const int64_t endPos = static_cast<int64_t>(textPos) + length;
  // A length that runs past the chunk leaves the text empty, yet the returned position still
  // advances past it.
  if (length >= 1 && endPos <= Size())
  {
    const auto* begin = reinterpret_cast<const char*>(mBytes.data() + textPos);
    const auto* zero = static_cast<const char*>(std::memchr(begin, 0, static_cast<std::size_t>(length)));
    text.assign(begin, zero ? zero : begin + length);
  }
  // A length near INT32_MAX would carry the end past what an int holds; any
  // position past the chunk reads as "past the end" alike.
  return endPos > INT_MAX ? INT_MAX : static_cast<int>(endPos);
}

int IByteChunk::PutChunk(const IByteChunk* other)
{
  // Appending a vector's own range to itself could read from storage that the growth reallocates,
  // so the bytes are copied first.
  if (other == this)
  {
    const std::vector<uint8_t> copy(mBytes);
    mBytes.insert(mBytes.end(), copy.begin(), copy.end());
  }
  else if (other)
  {
    mBytes.insert(mBytes.end(), other->mBytes.begin(), other->mBytes.end());
  }
  return Size();
}

int IByteChunk::Resize(int newSize)
{
  // A negative size empties the chunk.
  mBytes.resize(newSize > 0 ? static_cast<std::size_t>(newSize) : 0U);
  return Size();
}

}  // namespace iplug
