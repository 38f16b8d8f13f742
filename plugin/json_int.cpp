/*
 * Reads a JSON value as an int by switching on its type: booleans map to 1 or 0, and numbers
 * beyond the int range are held at its nearest end rather than rejected.
 */
#include "plugin/json_int.h"

#include <climits>
#include <cmath>

namespace {

int HeldInRange(double value)
{
  // A truncated float is clamped before the cast, so 3e10 gives INT_MAX and -3e10 gives INT_MIN
  // instead of an out-of-range conversion.
  if (value <= static_cast<double>(INT_MIN))
    return INT_MIN;
  if (value >= static_cast<double>(INT_MAX))
    return INT_MAX;
  return static_cast<int>(value);
}

}  // namespace

std::optional<int> ReadJsonInt(const nlohmann::json& value)
{
  switch (value.type())
  {
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::number_integer:
    {
      const auto number = value.get<std::int64_t>();
      return number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : static_cast<int>(number);
    }
    case nlohmann::json::value_t::number_unsigned:
    {
      const auto number = value.get<std::uint64_t>();
      // An unsigned value cannot be below zero, so only the upper end needs holding.
      return number > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(number);
    }
    case nlohmann::json::value_t::number_float: return HeldInRange(std::trunc(value.get<double>()));
    default: return std::nullopt;
  }
}
