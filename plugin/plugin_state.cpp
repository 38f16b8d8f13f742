// The plug-in's state: the 26 parameter values as length-prefixed JSON, read
// back by name; the framework's plain list of doubles is read as a fallback.
#include <algorithm>
#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "plugin/tavrik_lumeq.h"

namespace {

using Json = nlohmann::json;

// Sets every parameter that a well-formed entry names. Entries of the wrong
// shape or type are skipped one by one: a state that parsed as JSON is never
// reinterpreted as raw doubles.
void ApplyStateEntries(const Json& root, iplug::IEditorDelegate& plug)
{
  if (!root.is_object())
    return;
  const auto params = root.find("params");
  if (params == root.end() || !params->is_array())
    return;

  for (const Json& entry : *params)
  {
    if (!entry.is_object())
      continue;
    const auto name = entry.find("name");
    const auto value = entry.find("value");
    if (name == entry.end() || !name->is_string() || value == entry.end() || !value->is_number())
      continue;
    const std::string& text = name->get_ref<const std::string&>();
    const double number = value->get<double>();
    // Matched against every name; a later entry with the same name wins.
    for (int i = 0; i < plug.NParams(); ++i)
      if (text == plug.GetParam(i)->GetName())
        plug.GetParam(i)->Set(number);
  }
}

}  // namespace

bool TavrikLumeq::SerializeState(iplug::IByteChunk& chunk) const
{
  Json params = Json::array();
  for (int i = 0; i < NParams(); ++i)
    params.push_back(Json{{"name", GetParam(i)->GetName()}, {"value", GetParam(i)->Value()}});
  const Json root{{"params", std::move(params)}, {"version", kStateVersion}};
  // Our names are ASCII; should one ever hold bytes that are not UTF-8 they
  // are written as U+FFFD rather than failing the save.
  const std::string text = root.dump(-1, ' ', false, Json::error_handler_t::replace);
  chunk.PutStr(text);
  return chunk.Size() > 0;
}

// Returns:
// - a state whose text parses as JSON: startPos + 4 + N (N the length field);
// - otherwise, after the plain-list fallback: the end of the plain list,
//   startPos + 208, so that readers that go on (the VST2 bank, the VST3
//   bypass word) stay in step; -1 when no length field fits or the list held
//   no value. A state cut short reports an end past the chunk's end (the
//   list's, or startPos + 4 + N when the length field claims more bytes than
//   the chunk holds), so that callers that check the end refuse it.
int TavrikLumeq::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  std::string text;
  const int textEnd = chunk.GetStr(text, startPos);

  // The plain form's first value is a whole number, whose low four bytes (read
  // as the length) are zero: its text is empty and does not parse.
  Json root = Json::parse(text, nullptr, false, false);
  if (!root.is_discarded())
  {
    ApplyStateEntries(root, *this);
    for (int i = 0; i < NParams(); ++i)
    {
      OnParamChange(i, iplug::kPresetRecall, -1);
      OnParamChangeUI(i, iplug::kPresetRecall);
    }
    return textEnd;
  }

  const int plainEnd = UnserializeParams(chunk, startPos);
  const bool lengthFits = startPos >= 0 && startPos <= chunk.Size() - 4;
  if (!lengthFits || plainEnd <= startPos)
    return -1;
  if (textEnd > chunk.Size())
    return textEnd;
  // The end of a whole list; past the chunk's end when the list was cut short.
  return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(startPos) + 8 * NParams(), INT_MAX));
}
