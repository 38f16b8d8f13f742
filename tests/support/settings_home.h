#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tl_test {

// Points the platform's per-user settings location at a folder of a test for
// the life of the object, then puts the old one back: XDG_CONFIG_HOME on
// POSIX, the local application-data known folder on Windows. The Windows one
// lives in the user's registry, shared by every process of the user, so only
// one test program may hold it at a time (ctest's settings_home lock).
class SettingsHome
{
public:
  explicit SettingsHome(const std::filesystem::path& folder);
  ~SettingsHome();
  SettingsHome(const SettingsHome&) = delete;
  SettingsHome& operator=(const SettingsHome&) = delete;

  // Points it elsewhere (for example at a folder whose parent is missing).
  void Redirect(const std::filesystem::path& folder);

private:
  std::optional<std::filesystem::path::string_type> mOld;
};

}  // namespace tl_test
