#include "framework/json_string.h"

namespace iplug {

void AppendJSONString(std::string& out, std::string_view text)
{
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text)
  {
    const auto byte = static_cast<unsigned char>(c);
    switch (c)
    {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (byte < 0x20)
        {
          out.append("\\u00");
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0x0F]);
        }
        else
        {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

}  // namespace iplug
