/*
 * Converts text between UTF-8 and UTF-16 with the Windows conversion API, each direction in two
 * passes: a first call with no buffer returns the length needed, and a second fills a string of
 * exactly that length. Strict flags make invalid input fail the call, and any failure gives an
 * empty optional, never a partial string.
 */
#include "framework/windows_text.h"

#include <windows.h>

#include <climits>

namespace iplug {

std::optional<std::wstring> WideFromUtf8(std::string_view text)
{
  // A zero byte would end the path at the API and name another file.
  if (text.find('\0') != std::string_view::npos || text.size() > INT_MAX)
    return std::nullopt;
  // The API returns 0 for a zero-length input, which would read as failure, so the empty text is
  // answered here before any call.
  if (text.empty())
    return std::wstring();
  const int length = static_cast<int>(text.size());
  const int wide = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide <= 0)
    return std::nullopt;
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out.data(), wide) != wide)
    return std::nullopt;
  return out;
}

std::optional<std::string> Utf8FromWide(std::wstring_view text)
{
  // The API takes an int length, so a longer view cannot be passed without being cut short.
  if (text.size() > INT_MAX)
    return std::nullopt;
  if (text.empty())
    return std::string();
  const int length = static_cast<int>(text.size());
  const int narrow =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0)
    return std::nullopt;
  std::string out(static_cast<std::size_t>(narrow), '\0');
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out.data(), narrow, nullptr,
                            nullptr) != narrow)
    return std::nullopt;
  return out;
}

}  // namespace iplug
