#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace iplug {

// Standard base64 (A-Z a-z 0-9 + /) with "=" padding and no line breaks.
// A null pointer or a size of 0 or less gives "".
std::string Base64Encode(const uint8_t* data, int size);

// Buffer size for decoding a text of textLength characters: floor(3 * L / 4).
// Negative lengths give 0.
int Base64DecodedSize(int textLength);

// Decodes text into out until the first byte outside the alphabet ("=", NUL and
// anything else) or until outSize bytes have been written, whichever comes first.
// Never writes past outSize. Returns the number of bytes written. Bytes of out
// beyond that are left untouched, so callers zero-fill out first.
int Base64DecodeInto(std::string_view text, uint8_t* out, int outSize);

}  // namespace iplug
