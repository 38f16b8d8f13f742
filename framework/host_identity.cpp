/*
 * Maps a host's product name to an EHost. An empty name gives kHostUninit, any name containing
 * "logic" in any letter case gives kHostLogic, and any other name gives kHostUnknown.
 */
#include "framework/host_identity.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace iplug {

EHost LookUpHost(std::string_view productName)
{
  if (productName.empty())
    return kHostUninit;

  std::string lower(productName);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("logic") != std::string::npos)
    return kHostLogic;
  return kHostUnknown;
}

}  // namespace iplug
