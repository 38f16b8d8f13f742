/*
 * Reads the page's request payloads without ever throwing: JSON is parsed with exceptions off, and
 * every type or range mismatch becomes nullopt. PayloadText cuts the raw bytes to a string first;
 * the colour mode and resize parsers then read fields from it. IsValidUtf8 and
 * UserPresetNameFromPage make sure a preset name is stored as UTF-8 whatever bytes arrive.
 */
#include "plugin/editor_requests.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

namespace tl {

namespace {

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// One JSON text, or a discarded value when it is not one; never throws.
nlohmann::json ParseJSON(std::string_view text)
{
  // The null callback and false for allow_exceptions make a syntax error yield a discarded value,
  // which is not an object, so the callers' is_object checks reject it.
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

std::optional<int> ReadInt(const nlohmann::json& value)
{
  if (value.is_boolean())
    return value.get<bool>() ? 1 : 0;
  // Unsigned is tested before integer because the library's integer test is also true for unsigned
  // values; read as uint64_t, a value such as 3000000000 is compared whole and gives nullopt.
  if (value.is_number_unsigned())
  {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(kIntMax))
      return std::nullopt;
    return static_cast<int>(number);
  }
  if (value.is_number_integer())
  {
    const auto number = value.get<std::int64_t>();
    if (number < kIntMin || number > kIntMax)
      return std::nullopt;
    return static_cast<int>(number);
  }
  if (value.is_number_float())
  {
    // Truncation cuts toward zero: 12.9 gives 12 and -12.9 gives -12. A NaN fails both comparisons
    // below, and infinities fall outside the range.
    const double number = std::trunc(value.get<double>());
    // Out of range (or not finite) would be undefined to convert.
    if (!(number >= static_cast<double>(kIntMin) && number <= static_cast<double>(kIntMax)))
      return std::nullopt;
    return static_cast<int>(number);
  }
  return std::nullopt;
}

bool IsCSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading white space, an optional sign, decimal digits; no digits gives 0,
// and a number beyond the int range gives the nearest int.
int LeadingInt(std::string_view text)
{
  std::size_t at = 0;
  while (at < text.size() && IsCSpace(text[at]))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    negative = text[at++] == '-';
  long long magnitude = 0;
  // Clamping the magnitude at one above the int maximum keeps the long long from overflowing on
  // long digit runs, and lets "-2147483648" reach the int minimum exactly while "+2147483648" is
  // held at the maximum. "  -42px" gives -42.
  constexpr long long kLimit = static_cast<long long>(kIntMax) + 1;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    magnitude = std::min(kLimit, magnitude * 10 + (text[at] - '0'));
  const long long value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<long long>(value, kIntMin, kIntMax));
}

}  // namespace

std::string PayloadText(int dataSize, const void* data)
{
  if (!data || dataSize <= 0)
    return {};
  const auto* bytes = static_cast<const char*>(data);
  // A zero byte inside the payload ends the text there, so a C string sent with its terminator
  // counted does not carry it into the name.
  const void* zero = std::memchr(bytes, 0, static_cast<std::size_t>(dataSize));
  const std::size_t length =
    zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : static_cast<std::size_t>(dataSize);
  return std::string(bytes, length);
}

std::optional<int> ParseColourModeRequest(std::string_view text)
{
  const nlohmann::json request = ParseJSON(text);
  if (!request.is_object())
    return std::nullopt;
  const auto dark = request.find("dark");
  if (dark == request.end() || !dark->is_string())
    return std::nullopt;
  // Only a string is accepted; a JSON number for "dark" gives nullopt rather than being read as
  // the mode.
  return LeadingInt(dark->get_ref<const std::string&>());
}

std::optional<EditorSize> ParseResizeRequest(std::string_view text)
{
  const nlohmann::json request = ParseJSON(text);
  if (!request.is_object())
    return std::nullopt;
  // "y" is the height and "x" the width; both must be present and readable, or the whole request
  // is dropped.
  const auto y = request.find("y");
  const auto x = request.find("x");
  if (y == request.end() || x == request.end())
    return std::nullopt;
  const std::optional<int> height = ReadInt(*y);
  const std::optional<int> width = ReadInt(*x);
  if (!height || !width)
    return std::nullopt;
  return EditorSize{*width, *height};
}

bool IsValidUtf8(std::string_view text)
{
  std::size_t at = 0;
  while (at < text.size())
  {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
    {
      ++at;
      continue;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 would only encode overlong two-byte forms, and bytes from F5 upward or bare
    // continuation bytes reach the final else and fail.
    if (lead >= 0xC2 && lead <= 0xDF)
      length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
      length = 3;
      if (lead == 0xE0)
        low = 0xA0;  // overlong
      else if (lead == 0xED)
        high = 0x9F;  // surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
      length = 4;
      if (lead == 0xF0)
        low = 0x90;  // overlong
      else if (lead == 0xF4)
        high = 0x8F;  // above U+10FFFF
    }
    else
      return false;
    // A sequence cut off by the end of the text is rejected before any of its continuation bytes
    // is read.
    if (text.size() - at < static_cast<std::size_t>(length))
      return false;
    for (int i = 1; i < length; ++i)
    {
      const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
      // Only the second byte has a narrowed range; for example ED A0 80 would encode a surrogate
      // and fails because A0 is above 9F.
      if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
        return false;
    }
    at += static_cast<std::size_t>(length);
  }
  return true;
}

std::string UserPresetNameFromPage(std::string_view payload)
{
  // Well-formed input, the usual case, is returned unchanged without rebuilding it.
  if (IsValidUtf8(payload))
    return std::string(payload);
  std::string name;
  // Each byte becomes at most two, so the reserve covers the worst case in one allocation.
  name.reserve(payload.size() * 2);
  for (const char c : payload)
  {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
    {
      name.push_back(c);
    }
    else
    {
      // A byte from 0x80 up is taken as the Latin-1 code point of the same value and written as
      // two bytes: 0xE9 becomes C3 A9.
      name.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      name.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return name;
}

}  // namespace tl
