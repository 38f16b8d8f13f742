// The settings folder every deliverable of one user shares, reached through
// the module: made under a home whose path goes beyond ASCII, and holding user
// presets that another deliverable saved under names beyond ASCII.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/host_interface.h"
#include "plugin/tavrik_lumeq.h"
#include "tests/formats/vst2_test_support.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;
using tl_test::PathOf;

class Vst2SettingsFolderTest : public tl_test::Vst2ModuleTest
{
protected:
  tl_test::TempFolder mHome{"tl_vst2_home"};
  fs::path mUser = mHome.Path() / PathOf("J\xc3\xbcrgen \xce\xa9mega");
  bool mMade = fs::create_directory(mUser);
  tl_test::SettingsHome mRedirect{mUser};
  fs::path mFolder = mUser / "TavrikLumeq";
};

TEST_F(Vst2SettingsFolderTest, InstanceMakesTheFolderUnderAHomeBeyondAscii)
{
  ASSERT_TRUE(mMade);
  ASSERT_FALSE(fs::exists(mFolder));
  auto instance = OpenInstance();
  EXPECT_TRUE(fs::is_directory(mFolder));
}

// A host reads a program file and hands its chunk (from offset 60) to the
// module: the user preset of another deliverable loads with every value.
TEST_F(Vst2SettingsFolderTest, UserPresetOfAnotherDeliverableLoadsAsAProgramChunk)
{
  auto other = iplug::HostInterface::Create<TavrikLumeq>("Other deliverable");
  other->Open();
  auto& plug = static_cast<TavrikLumeq&>(other->Plug());
  ASSERT_TRUE(plug.RestorePreset("Fix the kick"));
  const std::string name = "Se\xc3\xb1" "al \xf0\x9f\x8e\xb8 \xe6\x97\xa5\xe6\x9c\xac";
  ASSERT_TRUE(plug.SaveUserPreset(name));

  auto instance = OpenInstance();
  std::ifstream in(mFolder / PathOf(name + ".fxp"), std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(file.size(), 60u);
  ASSERT_TRUE(instance->SetChunk(true, std::vector<uint8_t>(file.begin() + 60, file.end())));
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_NEAR(instance->GetParameter(i), other->GetParameterNormalized(i), 1e-6) << i;

  plug.ScanUserPresets();
  EXPECT_EQ(plug.GetUserPresetNames(), std::vector<std::string>{name});
}

}  // namespace
