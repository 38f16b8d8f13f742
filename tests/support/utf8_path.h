#pragma once

#include <filesystem>
#include <string>

namespace tl_test {

// POSIX file names are bytes, any bytes; Windows file names are UTF-16, so a
// name that is not UTF-8 cannot name a file there.
#ifdef _WIN32
inline constexpr bool kFileNamesAreBytes = false;
#else
inline constexpr bool kFileNamesAreBytes = true;
#endif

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
