#pragma once

#include <string>
#include <string_view>

namespace iplug {

// Appends text as a JSON string literal, quotes included. Only the quotation
// mark, the backslash and control characters are escaped; other bytes are
// copied as they are, so plain names come out unchanged.
void AppendJSONString(std::string& out, std::string_view text);

}  // namespace iplug
