/*
 * Encodes bytes to standard padded base64 and decodes it back through a 256-entry table built at
 * compile time from the same alphabet. Decoding stops at the first character outside the alphabet,
 * so padding, a NUL or a line break all end the input.
 */
#include "framework/base64.h"

#include <array>

namespace iplug {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kStop = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable()
{
  std::array<int8_t, 256> table{};
  // Every byte not in the alphabet maps to kStop, which the decoder treats as the end of the text.
  table.fill(kStop);
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr std::array<int8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64Encode(const uint8_t* data, int size)
{
  if (data == nullptr || size <= 0)
    return {};

  const auto n = static_cast<size_t>(size);
  std::string out;
  out.reserve((n + 2) / 3 * 4);

  size_t i = 0;
  for (; i + 3 <= n; i += 3)
  {
    const uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }

  // One or two leftover bytes give two or three characters and are padded with "=" to a full group
  // of four.
  const size_t rest = n - i;
  if (rest == 1)
  {
    const uint32_t group = uint32_t{data[i]} << 16;
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += "==";
  }
  else if (rest == 2)
  {
    const uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += '=';
  }
  return out;
}

int Base64DecodedSize(int textLength)
{
  if (textLength <= 0)
    return 0;
  // 64-bit intermediate: 3 * L overflows int for long texts.
  return static_cast<int>(3 * static_cast<int64_t>(textLength) / 4);
}

int Base64DecodeInto(std::string_view text, uint8_t* out, int outSize)
{
  if (out == nullptr || outSize <= 0)
    return 0;

  uint32_t pending = 0;  // only the low `bits` bits are meaningful
  int bits = 0;
  int written = 0;
  for (const char c : text)
  {
    const int8_t value = kDecodeTable[static_cast<unsigned char>(c)];
    if (value == kStop)
      break;
    // Each character adds 6 bits and a byte goes out once 8 are pending: after the first two
    // characters 12 bits are pending, one byte is emitted and 4 bits stay.
    pending = (pending << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8)
    {
      bits -= 8;
      out[written++] = static_cast<uint8_t>(pending >> bits);
      if (written == outSize)
        break;
    }
    // Dropping the emitted bits keeps only the unused remainder, so pending never holds more than
    // 12 bits.
    pending &= (1u << bits) - 1u;
  }
  return written;
}

}  // namespace iplug
