/*
 * Swaps XDG_CONFIG_HOME with setenv, saving any earlier value first so that the destructor can put
 * it back.
 */
#include <cstdlib>

#include "tests/support/settings_home.h"

namespace tl_test {

SettingsHome::SettingsHome(const std::filesystem::path& folder)
{
  if (const char* old = std::getenv("XDG_CONFIG_HOME"))
    mOld = old;
  Redirect(folder);
}

SettingsHome::~SettingsHome()
{
  // Unset, not left empty, when there was none before.
  if (mOld)
    ::setenv("XDG_CONFIG_HOME", mOld->c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

void SettingsHome::Redirect(const std::filesystem::path& folder)
{
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
}

}  // namespace tl_test
