/*
 * Sets up a parameter's range, step, shape and display rules, and converts between plain values,
 * the snapped and clamped stored value, and a 0..1 normalised form. Every typed InitX goes through
 * the private Init, which sets range and flags before it initialises the shape and stores the
 * constrained default. Set and SetNormalized both pass through Constrain, and GetDisplayText picks
 * a fixed text, the display function or a fixed-point number, in that order.
 */
#include "framework/param.h"

#include <algorithm>
#include <cmath>

#include "framework/number_format.h"

namespace iplug {

namespace {

// Smallest number of decimals, at most 6, after which the step is a whole number.
int DecimalsForStep(double step)
{
  // Step 0.25: 0.25 rounds to 0 and is skipped, 2.5 is not whole, 25 is, so the result is 2
  // decimals. A step of 0 never gives a nonzero whole and yields 6.
  double scaled = std::fabs(step);
  for (int decimals = 0; decimals < 6; ++decimals)
  {
    const double whole = std::round(scaled);
    if (whole != 0.0 && std::fabs(scaled - whole) <= 1e-9 * scaled)
      return decimals;
    scaled *= 10.0;
  }
  return 6;
}

}  // namespace

IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

void IParam::Init(EParamType type, const char* name, double defaultValue, double minVal, double maxVal,
                  double step, const char* label, int flags, const char* group, const Shape& shape,
                  EParamUnit unit, DisplayFunc displayFunc)
{
  mType = type;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  mMin = minVal;
  // The range always spans at least one step: min 0, max 0, step 1 gives max 1. With step 0 and
  // max equal to min, the range stays empty.
  mMax = std::max(maxVal, minVal + step);
  mDefault = defaultValue;
  mStep = step;
  mFlags = flags;
  mUnit = unit;
  mDisplayFunc = std::move(displayFunc);
  // Cleared here, so InitBool has to add its texts after calling Init.
  mDisplayTexts.clear();
  mDisplayPrecision = DecimalsForStep(step);
  mShape = shape.Clone();
  // Must come after the range is set, because ShapeExp reads min and max from this parameter.
  mShape->Init(*this);
  // Done last, because Constrain needs flags, step and range already in place; a default outside
  // the range is stored clamped.
  mValue.store(Constrain(defaultValue));
}

void IParam::InitBool(const char* name, bool defaultValue, const char* label, int flags, const char* group,
                      const char* offText, const char* onText)
{
  Init(kTypeBool, name, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, flags | kFlagStepped, group,
       ShapeLinear(), kUnitCustom, nullptr);
  SetDisplayText(0.0, offText);
  SetDisplayText(1.0, onText);
}

void IParam::InitInt(const char* name, int defaultValue, int minVal, int maxVal, const char* label,
                     int flags, const char* group)
{
  Init(kTypeInt, name, defaultValue, minVal, maxVal, 1.0, label, flags | kFlagStepped, group,
       ShapeLinear(), kUnitCustom, nullptr);
}

void IParam::InitFrequency(const char* name, double defaultValue, double minVal, double maxVal, double step,
                           int flags, const char* group)
{
  Init(kTypeDouble, name, defaultValue, minVal, maxVal, step, "Hz", flags, group, ShapeExp(),
       kUnitFrequency, nullptr);
}

void IParam::InitMilliseconds(const char* name, double defaultValue, double minVal, double maxVal, int flags,
                              const char* group)
{
  Init(kTypeDouble, name, defaultValue, minVal, maxVal, 1.0, "ms", flags, group, ShapeLinear(),
       kUnitMilliseconds, nullptr);
}

void IParam::InitPercentage(const char* name, double defaultValue, double minVal, double maxVal, int flags,
                            const char* group)
{
  Init(kTypeDouble, name, defaultValue, minVal, maxVal, 1.0, "%", flags, group, ShapeLinear(),
       kUnitPercentage, nullptr);
}

void IParam::InitGain(const char* name, double defaultValue, double minVal, double maxVal, double step,
                      int flags, const char* group)
{
  Init(kTypeDouble, name, defaultValue, minVal, maxVal, step, "dB", flags, group, ShapeLinear(), kUnitDB,
       nullptr);
}

void IParam::InitDouble(const char* name, double defaultValue, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        DisplayFunc displayFunc)
{
  Init(kTypeDouble, name, defaultValue, minVal, maxVal, step, label, flags, group, shape, unit,
       std::move(displayFunc));
}

double IParam::Constrain(double value) const
{
  if (GetStepped() && mStep > 0.0)
    value = std::round(value / mStep) * mStep;
  return std::clamp(value, mMin, mMax);
}

void IParam::Set(double value)
{
  // Dropped here because std::clamp would pass a NaN straight through into the stored value.
  if (std::isnan(value))
    return;
  mValue.store(Constrain(value));
}

double IParam::ToNormalized(double value) const
{
  if (std::isnan(value))
    return 0.0;
  const double normalized = mShape->ValueToNormalized(Constrain(value), *this);
  // NaN (an empty range) counts as the bottom of the range.
  if (!(normalized >= 0.0))
    return 0.0;
  return std::min(normalized, 1.0);
}

double IParam::FromNormalized(double normalized) const
{
  // Negatives and NaN become 0 and values above 1 become 1 before the shape sees them.
  if (!(normalized >= 0.0))
    normalized = 0.0;
  return mShape->NormalizedToValue(std::min(normalized, 1.0), *this);
}

void IParam::SetNormalized(double normalized)
{
  // Tested even though FromNormalized would turn NaN into the minimum, so a NaN leaves the value
  // where it was.
  if (std::isnan(normalized))
    return;
  Set(FromNormalized(normalized));
}

void IParam::SetDisplayText(double value, const char* text)
{
  mDisplayTexts.emplace_back(value, text ? text : "");
}

const char* IParam::GetDisplayTextForValue(double value) const
{
  for (const auto& [entryValue, text] : mDisplayTexts)
    if (entryValue == value)
      return text.c_str();
  return nullptr;
}

void IParam::GetDisplayText(double value, std::string& display) const
{
  display.clear();
  if (!mDisplayTexts.empty())
  {
    // The value is truncated before the exact match, so 1.7 finds the entry for 1.0, and a
    // matching text wins over the display function.
    if (const char* text = GetDisplayTextForValue(std::trunc(value)))
    {
      display = text;
      return;
    }
  }
  if (mDisplayFunc)
  {
    mDisplayFunc(value, display);
    return;
  }
  // With no text and no function, the number is printed with the decimals derived from the step.
  AppendFixed(display, value, mDisplayPrecision);
}

}  // namespace iplug
