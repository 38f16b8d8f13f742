/*
 * Loads a plug-in module with dlopen, finds entry points with dlsym and unloads it with dlclose
 * when the PluginModule is destroyed. Load is the only way to build one, since the constructor is
 * private.
 */
#include <dlfcn.h>

#include <cstdlib>

#include "tests/formats/plugin_module.h"

namespace tl_test {

std::unique_ptr<PluginModule> PluginModule::Load(const std::string& path, std::string& error)
{
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved references fails
  // here rather than at its first call; RTLD_LOCAL keeps its symbols out of later lookups by other
  // libraries.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
  {
    const char* reason = ::dlerror();
    // dlerror can return null, so the message falls back to naming the path.
    error = reason ? reason : "cannot load " + path;
    return nullptr;
  }
  return std::unique_ptr<PluginModule>(new PluginModule(handle));
}

PluginModule::~PluginModule()
{
  ::dlclose(mHandle);
}

void* PluginModule::Symbol(const char* name) const
{
  return ::dlsym(mHandle, name);
}

void SetEnvironment(const char* name, const std::string& value)
{
  ::setenv(name, value.c_str(), 1);
}

}  // namespace tl_test
