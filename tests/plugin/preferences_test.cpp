/*
 * Checks how a new instance reads the colour mode from preferences.json in its settings folder,
 * and how SavePreferences writes it back. Each case stores a file and then constructs a host,
 * since the mode is loaded at construction. The settings home is a fresh temporary folder for
 * every test.
 */
#include <climits>
#include <filesystem>

#include "file_helpers.h"
#include "plugin_test_support.h"

namespace {

namespace fs = std::filesystem;

class PreferencesTest : public PluginTest
{
protected:
  fs::path File() const { return mHome.SettingsFolder() / "preferences.json"; }
  void Store(const std::string& text)
  {
    fs::create_directories(mHome.SettingsFolder());
    WriteText(File(), text);
  }
  // Builds and drops an instance only to read the mode it loaded.
  int ModeOfNewInstance() { return PlugOf(*MakeHost()).GetDarkMode(); }
};

TEST_F(PreferencesTest, ReadsTheColourModeFromAnyJson)
{
  // Numbers truncate toward zero (1.9 gives 1, -1.9 gives -1), booleans give 1 or 0, and
  // out-of-range numbers clamp to INT_MAX or INT_MIN. A repeated key keeps its last value. A
  // quoted "2", a non-object, trailing text, a comment or an empty file all read as 0, but
  // surrounding whitespace is accepted.
  const struct
  {
    const char* text;
    int mode;
  } cases[] = {
    {R"({"dark":2})", 2},          {R"({"dark": 1.9})", 1},      {R"({"dark":-1.9})", -1},
    {R"({"dark": true})", 1},      {R"({"dark":false})", 0},     {R"({"dark": "2"})", 0},
    {R"({"dark": 7})", 7},         {"", 0},                      {"[]", 0},
    {R"({"mode": 2})", 0},         {R"({"dark":null})", 0},      {R"({"dark":[1]})", 0},
    {R"({"dark":{"a":1}})", 0},    {"2", 0},                     {"not json", 0},
    {R"({"dark":1} x)", 0},        {"/*c*/{\"dark\":1}", 0},    {" \n{\"dark\":1}\n ", 1},
    {R"({"dark":1e20})", INT_MAX}, {R"({"dark":-1e20})", INT_MIN}, {R"({"dark":99999999999})", INT_MAX},
    {R"({"dark":1,"dark":2})", 2},
  };
  for (const auto& c : cases)
  {
    Store(c.text);
    EXPECT_EQ(ModeOfNewInstance(), c.mode) << c.text;
  }
}

TEST_F(PreferencesTest, MissingFileReadsAsAutomaticAndIsNotCreated)
{
  // Construction makes the settings folder but writes no file, and the mode reads as 0.
  EXPECT_EQ(ModeOfNewInstance(), 0);
  EXPECT_TRUE(fs::is_directory(mHome.SettingsFolder()));
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(PreferencesTest, SavingWritesExactlyTheCompactText)
{
  Store(R"({"dark": 12345678, "other": "a much longer old file"})");
  auto host = MakeHost();
  PlugOf(*host).SavePreferences(2);
  // The whole old file, other keys included, is replaced by the 10-byte compact form.
  EXPECT_EQ(ReadText(File()), R"({"dark":2})");
  EXPECT_EQ(fs::file_size(File()), 10u);
  // Written through a temporary file that is renamed: nothing else is left behind.
  EXPECT_EQ(FolderEntries(mHome.SettingsFolder()), std::vector<std::string>{"preferences.json"});

  PlugOf(*host).SavePreferences(-7);
  EXPECT_EQ(ReadText(File()), R"({"dark":-7})");
  EXPECT_EQ(ModeOfNewInstance(), -7);
}

TEST_F(PreferencesTest, SavingIntoARemovedFolderWritesNothing)
{
  auto host = MakeHost();
  fs::remove_all(mHome.SettingsFolder());
  PlugOf(*host).SavePreferences(1);
  // A save does not recreate a missing folder, and it does not throw.
  EXPECT_FALSE(fs::exists(mHome.SettingsFolder()));
}

TEST_F(PreferencesTest, InstancesShareTheFolderCreatedByTheFirst)
{
  ASSERT_FALSE(fs::exists(mHome.SettingsFolder()));
  auto first = MakeHost();
  ASSERT_TRUE(fs::is_directory(mHome.SettingsFolder()));
  PlugOf(*first).SavePreferences(2);
  auto second = MakeHost();
  EXPECT_EQ(PlugOf(*second).GetDarkMode(), 2);
  EXPECT_EQ(PlugOf(*first).GetDarkMode(), 0);  // read only at construction
}

TEST_F(PreferencesTest, OnlyTheLastLevelIsCreated)
{
  // The redirect points below a folder that does not exist; only the last level is created, so
  // with its parent missing nothing is made and the mode stays 0.
  const fs::path deep = mHome.Path() / "missing" / "config";
  mHome.Redirect(deep);
  EXPECT_EQ(ModeOfNewInstance(), 0);
  EXPECT_FALSE(fs::exists(mHome.Path() / "missing"));
}

}  // namespace
