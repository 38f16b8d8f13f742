// The plug-in's state: the 26 parameter values as length-prefixed JSON, read
// back by name; the framework's plain list of doubles is read as a fallback.
#include <cstdint>
#include <string>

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

// Which reader the bytes belong to, and when they are refused, follows from
// the length field N:
// - N >= 1 and the text lies wholly in the chunk: the JSON state. Text that
//   does not parse sends the chunk to the plain list after all (below).
// - N >= 1 and the text would end past the chunk: a JSON state cut short,
//   refused. Read as plain doubles its bytes would only load garbage, and a
//   plain list never looks like this: its first value, "Average num bins", is
//   a whole number, whose low four bytes (the length field) are zero.
// - N <= 0: the plain list, which needs a double for every parameter from
//   startPos; a shorter one is refused.
// Refused means -1 with nothing changed, not even a replay. Otherwise returns
// the end of what was read: startPos + 4 + N for JSON, startPos + 208 for the
// plain list, so that readers that go on (the VST2 bank, the VST3 bypass
// word) stay in step.
int TavrikLumeq::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  int32_t length = 0;
  if (chunk.Get(&length, startPos) < 0)
    return -1;
  std::string text;
  const int textEnd = chunk.GetStr(text, startPos);
  if (length >= 1 && textEnd > chunk.Size())
    return -1;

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

  if (!HoldsParamList(chunk, startPos))
    return -1;
  return UnserializeParams(chunk, startPos);
}
