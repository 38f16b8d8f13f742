#include <cmath>

#include "framework/param.h"

namespace iplug {

namespace {

// Below this the exponential shape would need the logarithm of zero or less.
constexpr double kExpShapeFloor = 1e-8;

}  // namespace

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const
{
  return param.GetMin() + normalized * param.GetRange();
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  return (value - param.GetMin()) / param.GetRange();
}

void IParam::ShapeExp::Init(const IParam& param)
{
  mLow = param.GetMin() > 0.0 ? param.GetMin() : kExpShapeFloor;
  mRatio = param.GetMax() / mLow;
}

double IParam::ShapeExp::NormalizedToValue(double normalized, const IParam& /*param*/) const
{
  return mLow * std::pow(mRatio, normalized);
}

double IParam::ShapeExp::ValueToNormalized(double value, const IParam& /*param*/) const
{
  return std::log(value / mLow) / std::log(mRatio);
}

}  // namespace iplug
