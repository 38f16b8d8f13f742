/*
 * Appends one parameter's description to the editor page's JSON as a single object, with index,
 * name, type, range, default, step, display type and unit label.
 */
#include <cmath>
#include <string>

#include "framework/json_string.h"
#include "framework/number_format.h"
#include "framework/param.h"

namespace iplug {

namespace {

const char* TypeName(IParam::EParamType type)
{
  switch (type)
  {
    case IParam::kTypeBool: return "bool";
    case IParam::kTypeInt: return "int";
    case IParam::kTypeEnum: return "enum";
    case IParam::kTypeDouble: return "float";
    // kTypeNone has no name, so GetJSON leaves out the "type" member for it.
    default: return nullptr;
  }
}

void AppendNumberMember(std::string& json, const char* key, double value)
{
  json.append("\"").append(key).append("\":");
  // Always six decimals, whatever the parameter's own display precision.
  AppendFixed(json, value, 6);
  json.append(", ");
}

}  // namespace

void IParam::GetJSON(std::string& json, int idx) const
{
  json.append("{");
  json.append("\"id\":").append(std::to_string(idx)).append(", ");
  json.append("\"name\":");
  AppendJSONString(json, mName);
  json.append(", ");
  if (const char* typeName = TypeName(mType))
    json.append("\"type\":\"").append(typeName).append("\", ");
  AppendNumberMember(json, "min", mMin);
  AppendNumberMember(json, "max", mMax);
  AppendNumberMember(json, "default", mDefault);
  AppendNumberMember(json, "step", mStep);
  json.append("\"rate\":\"control\",");
  json.append("\"displayType\":").append(std::to_string(static_cast<int>(GetDisplayType()))).append(",");

  // A parameter showing a non-empty display text for its current value has no unit label.
  const char* text = NDisplayTexts() ? GetDisplayTextForValue(std::trunc(Value())) : nullptr;
  json.append("\"label\":");
  // A value whose text is "on" gets an empty label, while an empty text entry keeps mLabel.
  AppendJSONString(json, (text && *text) ? std::string_view() : std::string_view(mLabel));
  json.append("}");
}

}  // namespace iplug
