#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace iplug {

// Messages the editor page posts, as JSON objects named by their "msg" member.

struct SPVFUIMsg  // parameter value from the page, normalised
{
  int paramIdx;
  double value;
};

struct BPCFUIMsg  // begin of a gesture on a parameter
{
  int paramIdx;
};

struct EPCFUIMsg  // end of a gesture on a parameter
{
  int paramIdx;
};

struct SAMFUIMsg  // arbitrary message with a base64 payload
{
  int msgTag;
  int ctrlTag;
  // floor(3 * L / 4) bytes for a "data" text of L characters: zero-filled, then
  // decoded up to the first character outside the base64 alphabet. Empty when
  // the text is empty (the receiver gets no data at all).
  std::vector<uint8_t> data;
};

struct SMMFUIMsg  // MIDI message
{
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
};

using PageMessage = std::variant<SPVFUIMsg, BPCFUIMsg, EPCFUIMsg, SAMFUIMsg, SMMFUIMsg>;

// Parses one message posted by the page. Never throws. Returns nullopt for
// anything that is not one of the five messages above, well formed:
// - text that is not valid JSON, or not a JSON object;
// - a "msg" that is missing, not a string, or another name (SSMFUI included);
// - a needed key that is missing or has the wrong type. Numbers only: strings,
//   booleans, null, arrays and objects are wrong types for every number key;
// - "value" that is not finite (a literal beyond the double range);
// - an int key whose value, cut toward zero, lies outside the int range; a
//   fraction is cut toward zero (2.9 -> 2, -2.9 -> -2);
// - an SMMFUI byte whose value, cut toward zero, lies outside 0..255;
// - an SAMFUI whose "data" is not a string, or whose "msgTag" is missing.
// An SAMFUI without "ctrlTag" gets -1, the tag the page sends.
std::optional<PageMessage> ParsePageMessage(std::string_view json);

}  // namespace iplug
