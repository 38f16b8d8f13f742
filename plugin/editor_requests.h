#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tl {

// Reading the payloads of the page's requests. Nothing here throws for any
// input: a payload that does not have the expected form gives nullopt.

// The text of a payload: its bytes up to the first zero byte, never more than
// dataSize of them. No data, or a size of 0 or less, is the empty text.
std::string PayloadText(int dataSize, const void* data);

// The colour mode request {"dark": "<digits>"}: the string's leading white
// space skipped, an optional sign, then decimal digits up to the first other
// character ("x" gives 0). A number beyond the int range gives the nearest
// int. nullopt unless the text is a JSON object whose "dark" is a string.
std::optional<int> ParseColourModeRequest(std::string_view text);

// The resize request {"x": width, "y": height}. Each value is read as an int:
// an integer as it is, a number with a fraction cut toward zero, true 1,
// false 0. nullopt when the text is not JSON, not an object, a key is
// missing, or a value is of another type or beyond the int range.
struct EditorSize
{
  int width;
  int height;
};
std::optional<EditorSize> ParseResizeRequest(std::string_view text);

// True when text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// A user preset name as the page sends it: UTF-8, kept as it is. Bytes that
// are not UTF-8 (no page of ours sends them) are read as Latin-1 and
// converted, so every stored name is UTF-8 and the page can show it and
// choose it again.
std::string UserPresetNameFromPage(std::string_view payload);

}  // namespace tl
