/*
 * Maps the host controller's parameter IDs, plain values and text onto the plug-in's own
 * parameters, its host bypass and its preset list. Each public method first checks for the two
 * extra IDs, handles them itself, and otherwise bounds-checks the ID through Param before calling
 * the framework parameter. Both value and text conversions end in ToNormalized, so clamping and
 * NaN handling live in one place.
 */
#include "formats/vst3/vst3_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formats/vst3/vst3_strings.h"

namespace tl::vst3 {

namespace {

double Clamp01(double value)
{
  return value >= 0.0 ? std::min(value, 1.0) : 0.0;  // NaN gives 0
}

// Returns false when nothing numeric starts the text, or when the number is infinite or NaN; value
// is still overwritten either way.
bool ParseNumber(const std::string& text, double& value)
{
  const char* begin = text.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  // A unit may follow the number ("440 Hz").
  return end != begin && std::isfinite(value);
}

}  // namespace

// IDs at or past NParams get null here, so the bypass and program change IDs never reach GetParam.
const iplug::IParam* Parameters::Param(ParamID id) const
{
  if (id >= static_cast<ParamID>(mHost.NParams()))
    return nullptr;
  return mHost.Plug().GetParam(static_cast<int>(id));
}

// With 3 parameters and presets present, Count is 5: positions 0..2 map to IDs 0..2, position 3 to
// the bypass and position 4 to the program change. Without presets Count stops at 4, so position 4
// fails the bounds check.
bool Parameters::IdAt(int32 index, ParamID& id) const
{
  if (index < 0 || index >= Count())
    return false;
  const int32 n = mHost.NParams();
  id = index < n ? static_cast<ParamID>(index) : index == n ? kHostBypassId : kProgramChangeId;
  return true;
}

// Spreads programs evenly over 0..1: with 5 programs last is 4 and program 2 gives 0.5. A single
// program, or none, gives 0.
double Parameters::ProgramToNormalized(int program) const
{
  const int last = mHost.NPrograms() - 1;
  return last > 0 ? static_cast<double>(std::clamp(program, 0, last)) / last : 0.0;
}

// The inverse, rounded to the nearest program: with 5 programs 0.6 gives 2.4, so program 2;
// out-of-range and NaN input is first clamped to 0..1.
int Parameters::NormalizedToProgram(double normalized) const
{
  const int last = std::max(mHost.NPrograms() - 1, 0);
  return static_cast<int>(std::lround(Clamp01(normalized) * last));
}

bool Parameters::Describe(int32 index, ParameterInfo& info) const
{
  ParamID id = 0;
  if (!IdAt(index, id))
    return false;
  info = ParameterInfo{};
  info.id = id;
  info.unitId = kRootUnitId;
  if (id == kHostBypassId)
  {
    CopyToUtf16(kHostBypassName, info.title);
    CopyToUtf16(kHostBypassName, info.shortTitle);
    info.stepCount = 1;
    info.defaultNormalizedValue = 0.0;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
    return true;
  }
  if (id == kProgramChangeId)
  {
    // Hosts offer the list in their preset menu; it is not automated.
    CopyToUtf16(kProgramChangeName, info.title);
    CopyToUtf16(kProgramChangeName, info.shortTitle);
    info.stepCount = mHost.NPrograms() - 1;
    info.defaultNormalizedValue = 0.0;
    info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
    return true;
  }
  // Safe to dereference because IdAt only yields IDs below NParams apart from the two handled
  // above.
  const iplug::IParam& param = *Param(id);
  CopyToUtf16(param.GetName(), info.title);
  CopyToUtf16(param.GetName(), info.shortTitle);
  CopyToUtf16(param.GetLabel(), info.units);
  const bool whole = param.Type() == iplug::IParam::kTypeBool || param.Type() == iplug::IParam::kTypeInt;
  // Boolean and integer parameters report one step per whole value, so an integer from 1 to 8
  // gives 7; any other type gives 0, meaning continuous.
  info.stepCount = whole ? static_cast<int32>(std::lround(param.GetMax() - param.GetMin())) : 0;
  info.defaultNormalizedValue = param.ToNormalized(param.GetDefault());
  info.flags = ParameterInfo::kCanAutomate;
  return true;
}

double Parameters::ToPlain(ParamID id, double normalized) const
{
  if (id == kHostBypassId)
    return Clamp01(normalized) >= 0.5 ? 1.0 : 0.0;
  if (id == kProgramChangeId)
    return NormalizedToProgram(normalized);
  const iplug::IParam* param = Param(id);
  return param ? param->FromNormalized(normalized) : 0.0;
}

double Parameters::ToNormalized(ParamID id, double plain) const
{
  if (id == kHostBypassId)
    return Clamp01(plain) >= 0.5 ? 1.0 : 0.0;
  // The clamp keeps lround within int range for huge input; ProgramToNormalized then clamps into
  // the real program range, so with 5 programs a plain 7 gives 1.0.
  if (id == kProgramChangeId)
    return std::isnan(plain) ? 0.0 : ProgramToNormalized(static_cast<int>(std::lround(std::clamp(plain, -1.0, 1e6))));
  const iplug::IParam* param = Param(id);
  if (!param || std::isnan(plain))
    return 0.0;
  return Clamp01(param->ToNormalized(param->Constrain(plain)));
}

bool Parameters::DisplayText(ParamID id, double normalized, std::string& text) const
{
  if (id == kHostBypassId)
  {
    text = ToPlain(id, normalized) >= 0.5 ? "on" : "off";
    return true;
  }
  if (id == kProgramChangeId)
  {
    text = mHost.GetProgramName(NormalizedToProgram(normalized));
    return true;
  }
  const iplug::IParam* param = Param(id);
  if (!param)
    return false;
  // Constrain keeps the shown text on a value the parameter can actually hold.
  param->GetDisplayText(param->Constrain(param->FromNormalized(normalized)), text);
  return true;
}

bool Parameters::ParseText(ParamID id, const std::string& text, double& normalized) const
{
  if (id == kHostBypassId)
  {
    double value = 0.0;
    if (text == "on" || text == "off")
      value = text == "on" ? 1.0 : 0.0;
    else if (!ParseNumber(text, value))
      return false;
    normalized = ToNormalized(id, value);
    return true;
  }
  if (id == kProgramChangeId)
  {
    // A preset's name, or its number in the list.
    for (int program = 0; program < mHost.NPrograms(); ++program)
      if (text == mHost.GetProgramName(program))
      {
        normalized = ProgramToNormalized(program);
        return true;
      }
    double value = 0.0;
    // With no presets the name loop never runs and every number fails this range test.
    if (!ParseNumber(text, value) || value < 0.0 || value > mHost.NPrograms() - 1)
      return false;
    normalized = ToNormalized(id, value);
    return true;
  }
  const iplug::IParam* param = Param(id);
  if (!param)
    return false;
  double value = 0.0;
  bool found = false;
  // Matches the shown text of the minimum and maximum, such as a switch's two labels; if both
  // match, the maximum wins because the loop keeps going. Any other text must parse as a number.
  for (const double candidate : {param->GetMin(), param->GetMax()})
  {
    const char* shown = param->GetDisplayTextForValue(candidate);
    if (shown && text == shown)
    {
      value = candidate;
      found = true;
    }
  }
  if (!found && !ParseNumber(text, value))
    return false;
  normalized = ToNormalized(id, value);
  return true;
}

}  // namespace tl::vst3
