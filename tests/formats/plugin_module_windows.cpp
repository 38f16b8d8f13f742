/*
 * Loads a plug-in module on Windows: Load turns the UTF-8 path into a wide string for
 * LoadLibraryW, Symbol looks up exports with GetProcAddress, the destructor calls FreeLibrary, and
 * SetEnvironment uses _putenv_s.
 */
#include <windows.h>

#include <optional>
#include <string>

#include "framework/windows_text.h"
#include "tests/formats/plugin_module.h"

namespace tl_test {

// path is UTF-8; LoadLibrary wants backslashes.
std::unique_ptr<PluginModule> PluginModule::Load(const std::string& path, std::string& error)
{
  // The copy is converted, so the error message below still shows the path exactly as the caller
  // gave it.
  std::string native = path;
  for (char& ch : native)
    if (ch == '/')
      ch = '\\';
  const std::optional<std::wstring> wide = iplug::WideFromUtf8(native);
  // If the UTF-8 conversion fails, the handle stays null and Load takes the error path without
  // trying to load anything.
  HMODULE handle = wide ? ::LoadLibraryW(wide->c_str()) : nullptr;
  if (!handle)
  {
    // The Windows error code is appended as a decimal number.
    error = "cannot load " + path + " (error " + std::to_string(::GetLastError()) + ")";
    return nullptr;
  }
  return std::unique_ptr<PluginModule>(new PluginModule(handle));
}

PluginModule::~PluginModule()
{
  ::FreeLibrary(static_cast<HMODULE>(mHandle));
}

void* PluginModule::Symbol(const char* name) const
{
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(mHandle), name));
}

void SetEnvironment(const char* name, const std::string& value)
{
  ::_putenv_s(name, value.c_str());
}

}  // namespace tl_test
