/*
 * Turns "--set NAME=VALUE" text into a checked parameter index and value, then applies it.
 * ParseSetting matches the name exactly and validates the value against the parameter's type and
 * range. Its usage errors quote ranges and, for unknown names, the closest name by edit distance.
 * ApplySetting then searches the normalised values near the target for one that lands exactly on
 * the requested value. FormatNumber and the Describe helpers produce the text used in those
 * messages and in listings.
 */
#include "formats/cli/param_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "formats/cli/cli_error.h"
#include "framework/host_interface.h"

namespace tlcli {

namespace {

const iplug::IParam& ParamAt(const iplug::HostInterface& host, int idx) { return *host.Plug().GetParam(idx); }

std::string Lower(std::string_view text)
{
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string Trim(std::string_view text)
{
  // Only spaces and tabs are trimmed. An all-blank name or value becomes empty.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// Edit distance, case-insensitive: "gain reduktion" is one step from "Gain Reduction".
std::size_t Distance(std::string_view a, std::string_view b)
{
  const std::string x = Lower(a);
  const std::string y = Lower(b);
  // This is single-row Levenshtein: row holds the previous row's distances, and diagonal keeps the
  // old row[j-1] before it is overwritten.
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j)
    row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i)
  {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j)
    {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// On equal distances the earlier parameter wins. With no parameters the result is empty.
std::string ClosestName(const iplug::HostInterface& host, std::string_view name)
{
  std::string best;
  std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
  for (int i = 0; i < host.NParams(); ++i)
  {
    const std::string candidate = ParamAt(host, i).GetName();
    const std::size_t d = Distance(name, candidate);
    if (d < bestDistance)
    {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

bool ParseDouble(const std::string& text, double& value)
{
  if (text.empty())
    return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars does not accept a leading '+', so one is skipped here. Trailing text, infinity and
  // NaN are rejected: "1.5x" fails and "+1.5" gives 1.5.
  if (*begin == '+')
    ++begin;
  const auto [ptr, error] = std::from_chars(begin, end, value);
  return error == std::errc() && ptr == end && std::isfinite(value);
}

bool ParseSwitch(const std::string& text, double& value)
{
  const std::string lower = Lower(text);
  if (lower == "on" || lower == "true" || lower == "1")
    value = 1.0;
  else if (lower == "off" || lower == "false" || lower == "0")
    value = 0.0;
  else
    return false;
  return true;
}

}  // namespace

int FindParam(const iplug::HostInterface& host, std::string_view name)
{
  // The match is exact and case-sensitive; near misses are handled by the suggestion in
  // ParseSetting.
  for (int i = 0; i < host.NParams(); ++i)
    if (name == ParamAt(host, i).GetName())
      return i;
  return -1;
}

ParamSetting ParseSetting(const iplug::HostInterface& host, const std::string& text)
{
  // The text is split at the last '=', so "A=B=3" gives the name "A=B" and the value "3".
  const auto equals = text.rfind('=');
  if (equals == std::string::npos)
    throw UsageError("--set takes NAME=VALUE, as in \"Gain Reduction=80\"; got '" + text + "'");
  const std::string name = Trim(std::string_view(text).substr(0, equals));
  const std::string valueText = Trim(std::string_view(text).substr(equals + 1));

  ParamSetting setting;
  setting.paramIdx = FindParam(host, name);
  if (setting.paramIdx < 0)
    throw UsageError("unknown parameter '" + name + "'; did you mean \"" + ClosestName(host, name) +
                     "\"? (tavriklumeq params lists them all)");

  const iplug::IParam& param = ParamAt(host, setting.paramIdx);
  std::string quoted = "\"";
  quoted.append(param.GetName()).append("\"");
  if (param.Type() == iplug::IParam::kTypeBool)
  {
    // Switches accept on/off, true/false and 1/0, in any case.
    if (!ParseSwitch(valueText, setting.value))
      throw UsageError(quoted + " is a switch: give on or off, not '" + valueText + "'");
    return setting;
  }

  if (!ParseDouble(valueText, setting.value))
    throw UsageError(quoted + " takes a number in " + DescribeRange(param) + ", not '" + valueText + "'");
  // The range is checked in the parameter's own unit. Only then is an integer parameter's value
  // required to be whole, so 2.5 for an int is rejected.
  if (setting.value < param.GetMin() || setting.value > param.GetMax())
    throw UsageError(quoted + "=" + valueText + " is out of range: " + quoted + " takes " + DescribeRange(param));
  if (param.Type() == iplug::IParam::kTypeInt && setting.value != std::floor(setting.value))
    throw UsageError(quoted + " takes whole numbers in " + DescribeRange(param) + ", not '" + valueText + "'");
  return setting;
}

void ApplySetting(iplug::HostInterface& host, const ParamSetting& setting)
{
  const iplug::IParam& param = ParamAt(host, setting.paramIdx);
  // The target goes through the same Constrain that landsOn applies, so an exact hit is possible.
  const double target = param.Constrain(setting.value);
  const auto landsOn = [&](double normalized) { return param.Constrain(param.FromNormalized(normalized)); };

  // A logarithmic shape cannot always give the value back exactly: near
  // 8000 Hz one step of the normalised value moves the frequency by several
  // of its own steps. Take an exact hit among the nearby normalised values,
  // else the nearest value above the target, so that a plug-in that cuts
  // frequencies to whole hertz still sees the whole number asked for.
  const double start = param.ToNormalized(target);
  double exactOrAbove = -1.0;
  double aboveValue = 0.0;
  double closest = start;
  double closestError = std::fabs(landsOn(start) - target);
  // Direction 2.0 moves each step one ulp up and -1.0 moves one ulp down. Each walk takes at most
  // 64 steps and stops at the edges of [0, 1]. The start point is checked in both passes.
  for (const double direction : {2.0, -1.0})
  {
    double normalized = start;
    for (int step = 0; step <= 64; ++step)
    {
      if (step > 0)
        normalized = std::nextafter(normalized, direction);
      if (normalized < 0.0 || normalized > 1.0)
        break;
      const double value = landsOn(normalized);
      if (value == target)
      {
        host.SetParameterNormalized(setting.paramIdx, normalized);
        return;
      }
      // If the target is 8000 and neighbours land on 7999.6 and 8000.3, the lowest value above the
      // target (8000.3) is kept. The closest value is used only when nothing landed above.
      if (value > target && (exactOrAbove < 0.0 || value < aboveValue))
      {
        exactOrAbove = normalized;
        aboveValue = value;
      }
      if (std::fabs(value - target) < closestError)
      {
        closestError = std::fabs(value - target);
        closest = normalized;
      }
    }
  }
  // exactOrAbove stays at -1 while no value above the target was seen, because normalised values
  // are never negative.
  host.SetParameterNormalized(setting.paramIdx, exactOrAbove >= 0.0 ? exactOrAbove : closest);
}

std::string FormatNumber(double value)
{
  char buffer[64];
  // to_chars without a precision gives the shortest round-trip text, which 64 bytes holds. "?"
  // appears only if conversion fails.
  const auto [ptr, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return error == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

std::string DescribeRange(const iplug::IParam& param)
{
  if (param.Type() == iplug::IParam::kTypeBool)
    return "off/on";
  std::string text = FormatNumber(param.GetMin()) + " .. " + FormatNumber(param.GetMax());
  if (*param.GetLabel())
    text += std::string(" ") + param.GetLabel();
  return text;
}

std::string DescribeValue(const iplug::IParam& param, double value)
{
  if (param.Type() == iplug::IParam::kTypeBool)
    return value >= 0.5 ? "on" : "off";
  std::string text = FormatNumber(value);
  if (*param.GetLabel())
    text += std::string(" ") + param.GetLabel();
  return text;
}

}  // namespace tlcli
