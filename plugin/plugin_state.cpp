// The plug-in's state: the 26 parameter values as length-prefixed JSON, read
// back by name; the framework's plain list of doubles is read as well.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "plugin/tavrik_lumeq.h"

namespace {

using Json = nlohmann::json;

bool NamesAParameter(const std::string& name, const iplug::IEditorDelegate& plug)
{
  for (int i = 0; i < plug.NParams(); ++i)
    if (name == plug.GetParam(i)->GetName())
      return true;
  return false;
}

// Whether every entry reads cleanly: each names something with a string, and
// each that names a parameter carries a number (true and false are not
// numbers). Entries that name nothing are skipped unread, "version" and other
// keys are not read. We never write a state that breaks this, so one that
// does is damaged and is refused whole rather than partly applied.
bool EntriesAreReadable(const Json& root, const iplug::IEditorDelegate& plug)
{
  if (root.is_null())
    return true;
  if (!root.is_object())
    return false;
  const auto params = root.find("params");
  if (params == root.end() || params->is_null())
    return true;
  if (!params->is_array())
    return params->is_object() && params->empty();  // holds no entries either
  for (const Json& entry : *params)
  {
    if (!entry.is_object())
      return false;
    const auto name = entry.find("name");
    if (name == entry.end() || !name->is_string())
      return false;
    if (!NamesAParameter(name->get_ref<const std::string&>(), plug))
      continue;
    const auto value = entry.find("value");
    if (value == entry.end() || !value->is_number())
      return false;
  }
  return true;
}

// Whether a plain list lies from startPos whose every value is one its
// parameter can hold: finite and within its range. Whole-number parameters
// still round what lies between their steps.
bool HoldsValidParamList(const iplug::IByteChunk& chunk, int startPos, const iplug::IPluginBase& plug)
{
  if (!plug.HoldsParamList(chunk, startPos))
    return false;
  int pos = startPos;
  for (int i = 0; i < plug.NParams(); ++i)
  {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    const iplug::IParam& param = *plug.GetParam(i);
    if (!(value >= param.GetMin() && value <= param.GetMax()))
      return false;
  }
  return true;
}

// Sets every parameter an entry names; the entries have been checked.
void ApplyStateEntries(const Json& root, iplug::IEditorDelegate& plug)
{
  if (!root.is_object())
    return;
  const auto params = root.find("params");
  if (params == root.end() || !params->is_array())
    return;

  for (const Json& entry : *params)
  {
    const std::string& text = entry.at("name").get_ref<const std::string&>();
    // Matched against every name; a later entry with the same name wins.
    for (int i = 0; i < plug.NParams(); ++i)
      if (text == plug.GetParam(i)->GetName())
        plug.GetParam(i)->Set(entry.at("value").get<double>());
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
// - N >= 1: the JSON state, or nothing. Refused when the text would end past
//   the chunk (cut short), does not parse, or holds an entry that does not
//   read cleanly. Read as plain doubles its bytes would only load garbage,
//   and a plain list never looks like this: its first value, "Average num
//   bins", is a whole number, whose low four bytes (the length field) are zero.
// - N <= 0: the plain list, which needs a finite double within its
//   parameter's range for every parameter from startPos; anything else is
//   refused.
// Refused means -1 with nothing changed, not even a replay. Otherwise returns
// the end of what was read: startPos + 4 + N for JSON, startPos + 208 for the
// plain list, so that readers that go on (the VST2 bank, the VST3 bypass
// word) stay in step.
int TavrikLumeq::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  int32_t length = 0;
  if (chunk.Get(&length, startPos) < 0)
    return -1;
  if (length < 1)
  {
    if (!HoldsValidParamList(chunk, startPos, *this))
      return -1;
    return UnserializeParams(chunk, startPos);
  }

  std::string text;
  const int textEnd = chunk.GetStr(text, startPos);
  if (textEnd > chunk.Size())
    return -1;
  const Json root = Json::parse(text, nullptr, false, false);
  if (root.is_discarded() || !EntriesAreReadable(root, *this))
    return -1;

  ApplyStateEntries(root, *this);
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i, iplug::kPresetRecall, -1);
    OnParamChangeUI(i, iplug::kPresetRecall);
  }
  return textEnd;
}
