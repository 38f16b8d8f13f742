#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/resonance_suppressor.h"
#include "framework/host_interface.h"
#include "plugin/tavrik_lumeq.h"

// A fresh settings home for one test: XDG_CONFIG_HOME points at a temporary
// folder, removed with its contents afterwards.
class ConfigHome
{
public:
  ConfigHome()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "tl_plugin_XXXXXX").string();
    if (::mkdtemp(pattern.data()))
      mPath = pattern;
    ::setenv("XDG_CONFIG_HOME", mPath.c_str(), 1);
  }
  ~ConfigHome()
  {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  ConfigHome(const ConfigHome&) = delete;
  ConfigHome& operator=(const ConfigHome&) = delete;

  const std::filesystem::path& Path() const { return mPath; }
  std::filesystem::path SettingsFolder() const { return mPath / "TavrikLumeq"; }

private:
  std::filesystem::path mPath;
};

inline std::unique_ptr<iplug::HostInterface> MakeHost(std::string_view hostName = "Test Host")
{
  return iplug::HostInterface::Create<TavrikLumeq>(hostName);
}

inline TavrikLumeq& PlugOf(iplug::HostInterface& host)
{
  return static_cast<TavrikLumeq&>(host.Plug());
}

// Every test that constructs a plug-in derives from this.
class PluginTest : public ::testing::Test
{
protected:
  ConfigHome mHome;
};

// A plug-in opened by its host (the start-up pass has run).
class OpenedPluginTest : public PluginTest
{
protected:
  void SetUp() override
  {
    mHost = MakeHost();
    mHost->Open();
  }
  TavrikLumeq& Plug() { return PlugOf(*mHost); }

  std::unique_ptr<iplug::HostInterface> mHost;
};
