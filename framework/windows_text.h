#pragma once

// UTF-8 inside the program, UTF-16 at the Windows API. Windows builds only.

#include <optional>
#include <string>
#include <string_view>

namespace iplug {

// Empty optional when the text is not valid UTF-8 (or holds a zero byte).
std::optional<std::wstring> WideFromUtf8(std::string_view text);

// Empty optional when the text is not valid UTF-16 (a lone surrogate).
std::optional<std::string> Utf8FromWide(std::wstring_view text);

}  // namespace iplug
