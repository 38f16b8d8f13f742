#include "framework/editor_scripts.h"

#include <algorithm>
#include <charconv>

#include "framework/base64.h"

namespace iplug {

namespace {

constexpr auto kMaxLength = static_cast<size_t>(kMaxEditorScriptLength);

// std::to_chars ignores the process locale, unlike printf.
template <typename Integer>
void AppendInteger(std::string& out, Integer value)
{
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr);
}

// printf's "%f": fixed notation, six digits after the point, correctly rounded.
void AppendFixed6(std::string& out, double value)
{
  // DBL_MAX in fixed notation has 309 digits before the point.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  out.append(buffer, result.ptr);
}

void CutToMaxLength(std::string& script)
{
  if (script.size() > kMaxLength)
    script.resize(kMaxLength);
}

// Appends `"<base64>")` and cuts the script at the maximum length. Only as many
// bytes are encoded as can show before the cut: whole groups of three encode to
// a prefix of the full text, so the result is the same as encoding everything.
void AppendPayloadAndClose(std::string& script, const uint8_t* data, int size)
{
  script += '"';
  if (data != nullptr && size > 0)
  {
    const size_t room = kMaxLength > script.size() ? kMaxLength - script.size() : 0;
    const size_t maxBytes = (room + 3) / 4 * 3;
    const auto bytes = static_cast<int>(std::min(static_cast<size_t>(size), maxBytes));
    script += Base64Encode(data, bytes);
  }
  script += "\")";
  CutToMaxLength(script);
}

// 4 x ceil(n / 3) + 1: the base64 text with its terminating zero.
int64_t EncodedSizeWithTerminator(const uint8_t* data, int size)
{
  if (data == nullptr || size <= 0)
    return 1;
  return 4 * ((static_cast<int64_t>(size) + 2) / 3) + 1;
}

// `<base64 length + 1>, "<base64>")`, cut at the maximum length.
void AppendSizedPayloadAndClose(std::string& script, const uint8_t* data, int size)
{
  AppendInteger(script, EncodedSizeWithTerminator(data, size));
  script += ", ";
  AppendPayloadAndClose(script, data, size);
}

// `<call>(<integer>, <fixed six digits>)`
std::string FormatIntegerAndFixed6(const char* call, int integer, double value)
{
  std::string script = call;
  script += '(';
  AppendInteger(script, integer);
  script += ", ";
  AppendFixed6(script, value);
  script += ')';
  CutToMaxLength(script);
  return script;
}

}  // namespace

std::string FormatSPVFD(int paramIdx, double normalized)
{
  return FormatIntegerAndFixed6("SPVFD", paramIdx, normalized);
}

std::string FormatSCVFD(int ctrlTag, double value)
{
  return FormatIntegerAndFixed6("SCVFD", ctrlTag, value);
}

std::string FormatSCMFD(int ctrlTag, int msgTag, const uint8_t* data, int size)
{
  std::string script = "SCMFD(";
  AppendInteger(script, ctrlTag);
  script += ", ";
  AppendInteger(script, msgTag);
  script += ", ";
  AppendSizedPayloadAndClose(script, data, size);
  return script;
}

std::string FormatSAMFD(int msgTag, const uint8_t* data, int size)
{
  std::string script = "SAMFD(";
  AppendInteger(script, msgTag);
  script += ", ";
  AppendSizedPayloadAndClose(script, data, size);
  return script;
}

std::string FormatSMMFD(int status, int data1, int data2)
{
  std::string script = "SMMFD(";
  AppendInteger(script, status);
  script += ", ";
  AppendInteger(script, data1);
  script += ", ";
  AppendInteger(script, data2);
  script += ')';
  return script;
}

}  // namespace iplug
