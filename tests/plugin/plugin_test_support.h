#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/resonance_suppressor.h"
#include "framework/host_interface.h"
#include "plugin/tavrik_lumeq.h"
#include "tests/support/temp_folder.h"

// A fresh settings home for one test: XDG_CONFIG_HOME points at a temporary
// folder, removed with its contents afterwards.
class ConfigHome
{
public:
  ConfigHome() { ::setenv("XDG_CONFIG_HOME", mFolder.Path().c_str(), 1); }

  const std::filesystem::path& Path() const { return mFolder.Path(); }
  std::filesystem::path SettingsFolder() const { return Path() / "TavrikLumeq"; }

private:
  tl_test::TempFolder mFolder{"tl_plugin"};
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
