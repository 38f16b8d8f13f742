#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vst2 {

// Copies text into a host buffer of `size` bytes (terminator included),
// cut to fit. Does nothing for a null buffer.
inline void CopyToHost(char* dest, std::string_view text, int size)
{
  if (!dest || size < 1)
    return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

// Reads a zero-terminated host string of at most `size` bytes.
inline std::string_view ReadFromHost(const char* text, int size)
{
  if (!text || size < 1)
    return {};
  // Stops at the terminator: the host's buffer may be shorter than `size`.
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(size) && text[n] != '\0')
    ++n;
  return {text, n};
}

}  // namespace vst2
