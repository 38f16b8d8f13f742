// What the VST2 tests share: the built module loaded once per program with a
// private settings folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/formats/plugin_module.h"
#include "tests/formats/resonant_signal.h"
#include "tests/formats/vst2_test_host.h"
#include "tests/support/settings_home.h"
#include "tests/support/temp_folder.h"

namespace tl_test {

// Loads TL_VST2_MODULE once for the test program, after pointing the
// plug-in's settings location at a fresh temporary folder.
class Vst2ModuleTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    sSettings = std::make_unique<TempFolder>("tl_vst2");
    sSettingsHome = std::make_unique<SettingsHome>(sSettings->Path());
    std::string error;
    sModule = PluginModule::Load(TL_VST2_MODULE, error);
    ASSERT_TRUE(sModule) << error;
  }
  static void TearDownTestSuite()
  {
    sModule.reset();
    sSettingsHome.reset();
    sSettings.reset();
  }

  static std::unique_ptr<Vst2Instance> OpenInstance()
  {
    auto instance = Vst2Instance::Open(*sModule);
    EXPECT_TRUE(instance);
    return instance;
  }

  static inline std::unique_ptr<TempFolder> sSettings;
  static inline std::unique_ptr<SettingsHome> sSettingsHome;
  static inline std::unique_ptr<PluginModule> sModule;
};

}  // namespace tl_test
