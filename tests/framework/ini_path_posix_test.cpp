/*
 * Checks where INIPath puts the settings folder on POSIX and that it creates nothing.
 * XDG_CONFIG_HOME is used when it is an absolute path; otherwise the folder goes under HOME's
 * .config, or under the account's home folder when HOME is unset. ScopedEnv changes one variable
 * for a case and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/ini_path.h"
#include "tests/support/temp_folder.h"

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv
{
public:
  // Keeps the previous value, if any, so the destructor can put it back or unset a variable that
  // was not set. The name is kept as a pointer, so it must outlive the object.
  ScopedEnv(const char* name, const char* value) : mName(name)
  {
    if (const char* old = std::getenv(name))
      mOld = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv()
  {
    if (mOld)
      ::setenv(mName, mOld->c_str(), 1);
    else
      ::unsetenv(mName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* mName;
  std::optional<std::string> mOld;
};

TEST(INIPathTest, FollowsXdgConfigHomeThenHome)
{
  tl_test::TempFolder folder{"tl_framework"};
  const std::string config = folder.File("config");
  const std::string home = folder.File("home");
  const struct
  {
    const char* what;
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
    {"XDG_CONFIG_HOME set", config.c_str(), home.c_str(), config + "/TavrikLumeq"},
    {"XDG_CONFIG_HOME empty", "", home.c_str(), home + "/.config/TavrikLumeq"},
    {"XDG_CONFIG_HOME relative", "relative/config", home.c_str(), home + "/.config/TavrikLumeq"},
    {"XDG_CONFIG_HOME unset", nullptr, home.c_str(), home + "/.config/TavrikLumeq"},
  };
  for (const auto& c : cases)
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv homeEnv("HOME", c.home);
    // Starting from "stale" shows that INIPath overwrites the path rather than appending to it.
    std::string path = "stale";
    iplug::INIPath(path, "TavrikLumeq");
    EXPECT_EQ(path, c.expected) << c.what;
  }
  // Nothing is created.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(INIPathTest, WithoutHomeTheUserDatabaseIsAsked)
{
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  std::string path;
  iplug::INIPath(path, "TavrikLumeq");
  // Whatever the account's home folder is, the name ends the path.
  if (!path.empty())
  {
    EXPECT_TRUE(path.ends_with("/.config/TavrikLumeq")) << path;
  }
}

}  // namespace
