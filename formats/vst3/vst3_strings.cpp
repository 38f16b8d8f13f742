/*
 * Converts text for fixed-size interface fields: UTF-8 is decoded one code point at a time and
 * written as UTF-16 units, UTF-16 is paired back into code points and re-encoded as UTF-8, and
 * ASCII fields take bytes as they come. Each writer zero-fills the destination from its last
 * stored unit to the end.
 */
#include "formats/vst3/vst3_strings.h"

#include <cstdint>

namespace tl::vst3 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[pos], advancing pos; malformed input gives
// U+FFFD and skips one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
  // pos moves past the lead byte here, so every early return of U+FFFD below leaves the input
  // exactly one byte further on.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80)
    return lead;
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0)
  {
    extra = 1;
    cp = lead & 0x1Fu;
    minimum = 0x80;
  }
  else if ((lead & 0xF0) == 0xE0)
  {
    extra = 2;
    cp = lead & 0x0Fu;
    minimum = 0x800;
  }
  else if ((lead & 0xF8) == 0xF0)
  {
    extra = 3;
    cp = lead & 0x07u;
    minimum = 0x10000;
  }
  else
  {
    return kReplacement;
  }
  // A sequence cut short by the end of the text is malformed; continuation bytes are consumed only
  // once all of them check out.
  if (pos + static_cast<std::size_t>(extra) > text.size())
    return kReplacement;
  for (int i = 0; i < extra; ++i)
  {
    const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80)
      return kReplacement;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // Overlong forms, values past U+10FFFF and surrogate code points are rejected, so C0 80 gives
  // U+FFFD rather than a zero.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return kReplacement;
  pos += static_cast<std::size_t>(extra);
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
  if (cp < 0x80)
  {
    out += static_cast<char>(cp);
  }
  else if (cp < 0x800)
  {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  else if (cp < 0x10000)
  {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void CopyToAscii(std::string_view text, char* dest, std::size_t capacity)
{
  if (!dest || capacity == 0)
    return;
  std::size_t n = 0;
  // n + 1 < capacity keeps the last slot for the terminator.
  for (; n + 1 < capacity && n < text.size(); ++n)
    dest[n] = text[n];
  for (std::size_t i = n; i < capacity; ++i)
    dest[i] = '\0';
}

void CopyToUtf16(std::string_view utf8, char16* dest, std::size_t capacity)
{
  if (!dest || capacity == 0)
    return;
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos < utf8.size())
  {
    const char32_t cp = DecodeUtf8(utf8, pos);
    if (cp >= 0x10000)
    {
      // A pair needs two free slots plus the terminator; stopping here instead of skipping keeps
      // any later character out, so the text is cut at a character boundary. With capacity 4 and
      // "ab" then a four-byte character, n is 2 and 2 + 2 >= 4 ends the copy.
      if (n + 2 >= capacity)
        break;
      const char32_t v = cp - 0x10000;
      dest[n++] = static_cast<char16>(0xD800 + (v >> 10));
      dest[n++] = static_cast<char16>(0xDC00 + (v & 0x3FF));
    }
    else
    {
      if (n + 1 >= capacity)
        break;
      dest[n++] = static_cast<char16>(cp);
    }
  }
  for (std::size_t i = n; i < capacity; ++i)
    dest[i] = 0;
}

std::string ToUtf8(const char16* text, std::size_t maxLength)
{
  std::string out;
  if (!text)
    return out;
  for (std::size_t i = 0; i < maxLength && text[i] != 0; ++i)
  {
    const char32_t unit = text[i];
    // A high surrogate counts as a pair only when the next unit lies within maxLength and is a low
    // surrogate; D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < maxLength && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
    {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
      ++i;
    }
    else if (unit >= 0xD800 && unit <= 0xDFFF)
    {
      AppendUtf8(out, kReplacement);
    }
    else
    {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace tl::vst3
