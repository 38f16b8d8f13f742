// A plug-in module loaded into the test process: the one place that knows how
// the platform loads a shared library (dlopen on Linux; another file of this
// seam does it for Windows). Everything else asks it for entry points.
#pragma once

#include <memory>
#include <string>

namespace tl_test {

class PluginModule
{
public:
  // nullptr, with the reason in `error`, when the module cannot be loaded.
  static std::unique_ptr<PluginModule> Load(const std::string& path, std::string& error);
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  // The exported symbol's address, or nullptr.
  void* Symbol(const char* name) const;

  template <class Function>
  Function Entry(const char* name) const
  {
    return reinterpret_cast<Function>(Symbol(name));
  }

private:
  explicit PluginModule(void* handle) : mHandle(handle) {}
  void* mHandle;
};

// Sets an environment variable for this process (the plug-in reads its
// settings folder from it).
void SetEnvironment(const char* name, const std::string& value);

}  // namespace tl_test
