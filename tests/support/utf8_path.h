#pragma once

#include <filesystem>
#include <string>

namespace tl_test {

// Paths to and from UTF-8 text on every platform: a Windows build would take
// a plain std::string in the system's code page instead.
inline std::filesystem::path PathOf(const std::string& utf8)
{
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path)
{
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tl_test
