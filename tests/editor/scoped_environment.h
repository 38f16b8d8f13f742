// Variables of this process's environment set or removed for a while, as a
// host started in another environment would have them; put back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tl_test {

class ScopedEnvironment
{
public:
  ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& set, const std::vector<std::string>& unset)
  {
    for (const auto& [name, value] : set)
    {
      Remember(name);
      ::setenv(name.c_str(), value.c_str(), 1);
    }
    for (const std::string& name : unset)
    {
      Remember(name);
      ::unsetenv(name.c_str());
    }
  }
  ~ScopedEnvironment()
  {
    for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  void Remember(const std::string& name)
  {
    const char* value = std::getenv(name.c_str());
    mSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

}  // namespace tl_test
