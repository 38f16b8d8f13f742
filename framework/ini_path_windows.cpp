#include "framework/ini_path.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "framework/windows_text.h"

namespace iplug {

void INIPath(std::string& path, const char* pluginName)
{
  path.clear();
  // Not verified: a missing folder still gives its path, and creating the
  // settings folder in it then fails like any other folder creation.
  PWSTR folder = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder);
  if (SUCCEEDED(result) && folder && *folder)
  {
    if (std::optional<std::string> utf8 = Utf8FromWide(folder))
      path = *utf8 + "\\" + (pluginName ? pluginName : "");
  }
  ::CoTaskMemFree(folder);
}

}  // namespace iplug
