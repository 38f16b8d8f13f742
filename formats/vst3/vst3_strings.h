// Strings across the interface: fixed-size ASCII and UTF-16 fields, always
// terminated, cut at a character boundary when too long.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/vst3/vst3_abi.h"

namespace tl::vst3 {

void CopyToAscii(std::string_view text, char* dest, std::size_t capacity);
// Bytes that are not valid UTF-8 become U+FFFD.
void CopyToUtf16(std::string_view utf8, char16* dest, std::size_t capacity);
// Reads up to the first zero or maxLength units; unpaired surrogates become U+FFFD.
std::string ToUtf8(const char16* text, std::size_t maxLength);

template <std::size_t N>
void CopyToAscii(std::string_view text, char (&dest)[N])
{
  CopyToAscii(text, dest, N);
}

template <std::size_t N>
void CopyToUtf16(std::string_view utf8, char16 (&dest)[N])
{
  CopyToUtf16(utf8, dest, N);
}

}  // namespace tl::vst3
