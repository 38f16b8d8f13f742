#pragma once

#include <optional>

#include <nlohmann/json.hpp>

// Reads a JSON value as an int the way the settings and the page's sizes are
// read: an integer as it is, a number with a fraction cut toward zero, true 1,
// false 0. Numbers beyond an int's range are held at its ends. Anything else
// (null, strings, arrays, objects) gives nothing.
std::optional<int> ReadJsonInt(const nlohmann::json& value);
