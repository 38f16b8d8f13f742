#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/resonance_suppressor.h"
#include "framework/host_interface.h"
#include "plugin/tavrik_lumeq.h"
#include "tests/support/settings_home.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

// A fresh settings home for one test: the per-user settings location points
// at a temporary folder, removed with its contents afterwards.
class ConfigHome
{
public:
  ConfigHome() = default;
  // A home whose path holds this (UTF-8) folder name, like a user name beyond ASCII.
  explicit ConfigHome(const std::string& userFolder) : mPath(mFolder.Path() / tl_test::PathOf(userFolder))
  {
    std::filesystem::create_directory(mPath);
    mRedirect.Redirect(mPath);
  }

  const std::filesystem::path& Path() const { return mPath; }
  std::filesystem::path SettingsFolder() const { return Path() / "TavrikLumeq"; }
  // Points the settings location elsewhere until this home ends.
  void Redirect(const std::filesystem::path& folder) { mRedirect.Redirect(folder); }

private:
  tl_test::TempFolder mFolder{"tl_plugin"};
  std::filesystem::path mPath = mFolder.Path();
  tl_test::SettingsHome mRedirect{mPath};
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
