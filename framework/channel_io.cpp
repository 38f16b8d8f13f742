/*
 * Splits channel-I/O text at spaces, tabs and line breaks and keeps each token that parses as two
 * non-negative decimal integers joined by a dash.
 */
#include "framework/channel_io.h"

#include <charconv>

namespace iplug {

namespace {

bool ParsePair(std::string_view token, IOConfig& config)
{
  const auto dash = token.find('-');
  if (dash == std::string_view::npos)
    return false;
  const std::string_view in = token.substr(0, dash);
  const std::string_view out = token.substr(dash + 1);
  const auto inResult = std::from_chars(in.data(), in.data() + in.size(), config.nInputs);
  const auto outResult = std::from_chars(out.data(), out.data() + out.size(), config.nOutputs);
  // Both parts must be non-empty and consumed whole, so "2-" and "2-2x" fail; the sign checks
  // reject "1--1", whose output part parses as -1.
  return !in.empty() && !out.empty() && inResult.ec == std::errc() && inResult.ptr == in.data() + in.size() &&
         outResult.ec == std::errc() && outResult.ptr == out.data() + out.size() && config.nInputs >= 0 &&
         config.nOutputs >= 0;
}

}  // namespace

std::vector<IOConfig> ParseChannelIO(std::string_view text)
{
  std::vector<IOConfig> configs;
  std::size_t pos = 0;
  while (pos < text.size())
  {
    const std::size_t start = text.find_first_not_of(" \t\r\n", pos);
    if (start == std::string_view::npos)
      break;
    std::size_t end = text.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos)
      end = text.size();
    IOConfig config;
    // config is discarded on failure, so partly written fields never reach the list.
    if (ParsePair(text.substr(start, end - start), config))
      configs.push_back(config);
    pos = end;
  }
  return configs;
}

}  // namespace iplug
