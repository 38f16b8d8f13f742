#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace iplug {

// A growable byte buffer for state. Primitives are stored little-endian.
// Readers take a start position and return the position after what they read,
// or -1 when the chunk does not hold enough bytes there.
class IByteChunk
{
public:
  IByteChunk() = default;
  IByteChunk(const uint8_t* data, int size) { PutBytes(data, size); }

  template <class T>
  int Put(const T* value)
  {
    static_assert(std::is_arithmetic_v<T>, "only plain numbers are stored");
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
      ReverseBytes(bytes, sizeof(T));
    return PutBytes(bytes, static_cast<int>(sizeof(T)));
  }

  template <class T>
  int Get(T* value, int startPos) const
  {
    static_assert(std::is_arithmetic_v<T>, "only plain numbers are stored");
    uint8_t bytes[sizeof(T)];
    const int endPos = GetBytes(bytes, static_cast<int>(sizeof(T)), startPos);
    if (endPos < 0)
      return -1;
    if constexpr (std::endian::native == std::endian::big)
      ReverseBytes(bytes, sizeof(T));
    std::memcpy(value, bytes, sizeof(T));
    return endPos;
  }

  // Appends size bytes; returns the new size.
  int PutBytes(const void* data, int size);
  // Copies size bytes from startPos; returns startPos + size, or -1.
  int GetBytes(void* dest, int size, int startPos) const;

  // int32 length N, then the N bytes of the text (no terminating zero).
  int PutStr(std::string_view text);
  // Returns startPos + 4 + N (even when that lies past the end, then with an
  // empty text), or -1 when fewer than 4 bytes remain from startPos. The text
  // is cut at its first zero byte; N below 1 gives an empty text.
  int GetStr(std::string& text, int startPos) const;

  int PutChunk(const IByteChunk* other);

  int Size() const { return static_cast<int>(mBytes.size()); }
  int Resize(int newSize);
  void Clear() { mBytes.clear(); }
  uint8_t* GetData() { return mBytes.data(); }
  const uint8_t* GetData() const { return mBytes.data(); }
  bool IsEqual(const IByteChunk& other) const { return mBytes == other.mBytes; }

private:
  static void ReverseBytes(uint8_t* bytes, std::size_t n)
  {
    for (std::size_t i = 0; i < n / 2; ++i)
      std::swap(bytes[i], bytes[n - 1 - i]);
  }

  std::vector<uint8_t> mBytes;
};

}  // namespace iplug
