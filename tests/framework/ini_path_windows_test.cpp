#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/file_io.h"
#include "framework/ini_path.h"
#include "tests/support/settings_home.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

TEST(INIPathTest, IsTheLocalAppDataFolderAsUtf8)
{
  tl_test::TempFolder folder{"tl_framework"};
  // A user name beyond ASCII, and beyond the basic plane.
  const std::string user = "J\xc3\xbcrgen \xce\xa9 \xf0\x9f\x8e\xb5";
  const std::filesystem::path local = folder.Path() / tl_test::PathOf(user) / "AppData" / "Local";
  tl_test::SettingsHome home(local);

  std::string path = "stale";
  iplug::INIPath(path, "TavrikLumeq");
  EXPECT_EQ(path, tl_test::Utf8Of(local) + "\\TavrikLumeq");
  // Nothing is created, and a missing folder still gives its path.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

  std::filesystem::create_directories(local);
  ASSERT_TRUE(iplug::CreateFolder(path.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(local / "TavrikLumeq"));
}

}  // namespace
