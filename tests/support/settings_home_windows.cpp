/*
 * Redirects the user's Local AppData shell folder by writing its registry value, and saves the
 * earlier raw value first so that the destructor can write it back or delete it.
 */
#include <windows.h>

#include "tests/support/settings_home.h"

namespace tl_test {

namespace {

// Where the shell keeps the user's known folders; the known-folder call
// reads it each time.
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t kLocalAppData[] = L"Local AppData";

// The size is in bytes and counts the terminating null.
void Store(const std::wstring& value)
{
  ::RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, kLocalAppData, REG_EXPAND_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

SettingsHome::SettingsHome(const std::filesystem::path& folder)
{
  wchar_t old[MAX_PATH * 4];
  DWORD size = sizeof(old);
  // RRF_NOEXPAND keeps environment variables in the value unexpanded, so it is restored exactly;
  // size is in bytes, not characters.
  if (::RegGetValueW(HKEY_CURRENT_USER, kShellFolders, kLocalAppData, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ |
                     RRF_NOEXPAND, nullptr, old, &size) == ERROR_SUCCESS)
    mOld = old;
  Redirect(folder);
}

SettingsHome::~SettingsHome()
{
  if (mOld)
    Store(*mOld);
  else
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders, kLocalAppData);
}

void SettingsHome::Redirect(const std::filesystem::path& folder)
{
  Store(folder.native());
}

}  // namespace tl_test
