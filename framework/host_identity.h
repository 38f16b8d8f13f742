#pragma once

#include <string_view>

namespace iplug {

// Hosts the framework recognises from their product name. Only the values the
// plug-ins need are named; every other host is kHostUnknown.
enum EHost
{
  kHostUninit = -1,  // no product name given
  kHostUnknown = 0,
  kHostLogic = 21,
};

// Case-insensitive match on the product name: "logic" anywhere gives kHostLogic.
EHost LookUpHost(std::string_view productName);

}  // namespace iplug
