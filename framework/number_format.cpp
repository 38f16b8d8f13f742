#include "framework/number_format.h"

#include <array>
#include <charconv>

namespace iplug {

void AppendFixed(std::string& out, double value, int decimals)
{
  // Fixed notation of the largest double with 6 decimals needs about 316 characters.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  if (result.ec == std::errc())
    out.append(buffer.data(), result.ptr);
}

}  // namespace iplug
