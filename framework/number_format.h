#pragma once

#include <string>

namespace iplug {

// Appends value with exactly `decimals` digits after the point and no exponent,
// as printf's "%.*f" does in the "C" locale, whatever locale the host has set.
void AppendFixed(std::string& out, double value, int decimals = 6);

}  // namespace iplug
