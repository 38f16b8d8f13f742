/*
 * Turns one JSON text posted by the editor page into a PageMessage, or nullopt. Parse checks that
 * the text is an object, picks a builder by the string in "msg", and each builder pulls its
 * members through ReadNumber, ReadInt or ReadByte, returning nullopt as soon as one is absent or
 * out of range. ParsePageMessage is the only function outside the anonymous namespace, and it
 * wraps Parse so that no exception leaves it.
 */
#include "framework/page_message.h"

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/base64.h"

namespace iplug {

namespace {

using nlohmann::json;

// Used for SAMFUI only when "ctrlTag" is absent; a tag that is present but unreadable rejects the
// whole message instead.
constexpr int kDefaultCtrlTag = -1;

// A member that must be a JSON number (booleans are not numbers here).
std::optional<double> ReadNumber(const json& message, const char* key)
{
  const auto it = message.find(key);
  if (it == message.end() || !it->is_number())
    return std::nullopt;
  const double value = it->get<double>();
  if (!std::isfinite(value))
    return std::nullopt;
  return value;
}

// A number cut toward zero, which must then fit [lowest, highest] (lowest <= 0 <= highest).
std::optional<int> ReadWholeNumber(const json& message, const char* key, int lowest, int highest)
{
  const auto it = message.find(key);
  if (it == message.end() || !it->is_number())
    return std::nullopt;

  // Exact integers are checked as integers: a double cannot hold every int64.
  if (it->is_number_integer() && !it->is_number_unsigned())
  {
    const auto value = it->get<int64_t>();
    if (value < lowest || value > highest)
      return std::nullopt;
    return static_cast<int>(value);
  }
  if (it->is_number_unsigned())
  {
    const auto value = it->get<uint64_t>();
    // Only the upper bound is tested: an unsigned value is never below lowest, which every caller
    // keeps at 0 or less.
    if (value > static_cast<uint64_t>(highest))
      return std::nullopt;
    return static_cast<int>(value);
  }

  // A float such as 255.7 truncates to 255 and passes ReadByte, while 256.0 fails; a float beyond
  // the int range fails here before the cast.
  const double truncated = std::trunc(it->get<double>());
  if (!std::isfinite(truncated) || truncated < lowest || truncated > highest)
    return std::nullopt;
  return static_cast<int>(truncated);
}

std::optional<int> ReadInt(const json& message, const char* key)
{
  return ReadWholeNumber(message, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

std::optional<uint8_t> ReadByte(const json& message, const char* key)
{
  const auto value = ReadWholeNumber(message, key, 0, 255);
  if (!value)
    return std::nullopt;
  return static_cast<uint8_t>(*value);
}

std::optional<PageMessage> ParseSPVFUI(const json& message)
{
  const auto value = ReadNumber(message, "value");
  const auto paramIdx = ReadInt(message, "paramIdx");
  if (!value || !paramIdx)
    return std::nullopt;
  return SPVFUIMsg{*paramIdx, *value};
}

std::optional<PageMessage> ParseSAMFUI(const json& message)
{
  const auto dataIt = message.find("data");
  if (dataIt == message.end() || !dataIt->is_string())
    return std::nullopt;
  const auto& text = dataIt->get_ref<const std::string&>();
  // Rejects a text whose length would not fit the int that Base64DecodedSize takes.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return std::nullopt;

  int ctrlTag = kDefaultCtrlTag;
  // Testing contains first separates an absent tag, which falls back to -1, from one of the wrong
  // type, which fails the message.
  if (message.contains("ctrlTag"))
  {
    const auto tag = ReadInt(message, "ctrlTag");
    if (!tag)
      return std::nullopt;
    ctrlTag = *tag;
  }
  const auto msgTag = ReadInt(message, "msgTag");
  if (!msgTag)
    return std::nullopt;

  SAMFUIMsg result{*msgTag, ctrlTag, {}};
  const int size = Base64DecodedSize(static_cast<int>(text.size()));
  // A size of zero or less leaves data empty, and the decoder is then never called.
  if (size > 0)
  {
    result.data.assign(static_cast<size_t>(size), 0);
    Base64DecodeInto(text, result.data.data(), size);
  }
  return result;
}

std::optional<PageMessage> ParseSMMFUI(const json& message)
{
  const auto status = ReadByte(message, "statusByte");
  const auto data1 = ReadByte(message, "dataByte1");
  const auto data2 = ReadByte(message, "dataByte2");
  if (!status || !data1 || !data2)
    return std::nullopt;
  return SMMFUIMsg{*status, *data1, *data2};
}

std::optional<PageMessage> Parse(std::string_view text)
{
  // With exceptions off, malformed text yields a discarded value, which is not an object, so it is
  // rejected by the next test.
  const json message = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object())
    return std::nullopt;

  const auto msgIt = message.find("msg");
  if (msgIt == message.end() || !msgIt->is_string())
    return std::nullopt;
  const auto& name = msgIt->get_ref<const std::string&>();

  if (name == "SPVFUI")
    return ParseSPVFUI(message);
  // BPCFUI and EPCFUI carry only paramIdx, which is not checked against any parameter count here.
  if (name == "BPCFUI")
  {
    const auto paramIdx = ReadInt(message, "paramIdx");
    return paramIdx ? std::optional<PageMessage>(BPCFUIMsg{*paramIdx}) : std::nullopt;
  }
  if (name == "EPCFUI")
  {
    const auto paramIdx = ReadInt(message, "paramIdx");
    return paramIdx ? std::optional<PageMessage>(EPCFUIMsg{*paramIdx}) : std::nullopt;
  }
  if (name == "SAMFUI")
    return ParseSAMFUI(message);
  if (name == "SMMFUI")
    return ParseSMMFUI(message);
  return std::nullopt;
}

}  // namespace

std::optional<PageMessage> ParsePageMessage(std::string_view json)
{
  // The page's text comes from outside the process: nothing may escape from here
  // into the web view's callback (out of memory included).
  try
  {
    return Parse(json);
  }
  catch (...)
  {
    return std::nullopt;
  }
}

}  // namespace iplug
