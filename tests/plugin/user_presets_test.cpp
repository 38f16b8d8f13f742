/*
 * Checks user presets stored as .fxp program files in the settings folder. A saved file has the
 * program layout: a header of big-endian fields, then a chunk holding a marker and the serialized
 * state. Loading restores the values and the stored program name. Length fields written by other
 * programs are ignored, but a file cut short is refused with nothing changed. Names that would
 * leave the folder, or that can't be stored on the platform, are refused; all other names are kept
 * byte for byte. A scan lists only entries whose names end in ".fxp", in the platform's listing
 * order, and recreates a missing folder.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "plugin_test_support.h"

namespace {

namespace fs = std::filesystem;

// Reads 4 bytes as a big-endian unsigned number: 00 00 00 1A gives 26. The caller must make sure
// at + 4 is no larger than the string's size.
uint32_t BigEndianAt(const std::string& bytes, std::size_t at)
{
  uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

class UserPresetsTest : public OpenedPluginTest
{
protected:
  fs::path Folder() const { return mHome.SettingsFolder(); }
  std::string FolderText() const { return Folder().string(); }
  double Value(int idx) { return mHost->GetParameterValue(idx); }
};

TEST_F(UserPresetsTest, SavedFileHasTheProgramLayout)
{
  ASSERT_TRUE(Plug().RestorePreset("Fix the kick"));
  ASSERT_TRUE(Plug().SaveUserPreset("Mine"));
  const std::string file = ReadText(Folder() / "Mine.fxp");

  iplug::IByteChunk state;
  Plug().SerializeState(state);
  const std::string stateBytes(reinterpret_cast<const char*>(state.GetData()), static_cast<std::size_t>(state.Size()));
  // The chunk length counts the 8-byte marker in front of the state bytes.
  const std::size_t n = 8 + stateBytes.size();
  ASSERT_EQ(file.size(), 60 + n);
  EXPECT_EQ(file.substr(0, 4), "CcnK");
  // The byte count here equals the whole file's size, not the size minus the first 8 bytes.
  EXPECT_EQ(BigEndianAt(file, 4), 60 + n);
  EXPECT_EQ(file.substr(8, 4), "FPCh");
  EXPECT_EQ(BigEndianAt(file, 12), 1u);
  EXPECT_EQ(file.substr(16, 4), "VezI");
  EXPECT_EQ(BigEndianAt(file, 20), 10100u);
  EXPECT_EQ(BigEndianAt(file, 24), 26u);
  // The name field is 28 bytes: "Fix the kick" is 12 of them, followed by 16 zero bytes.
  EXPECT_EQ(file.substr(28, 28), std::string("Fix the kick") + std::string(16, '\0'));
  EXPECT_EQ(BigEndianAt(file, 56), n);
  EXPECT_EQ(file.substr(60, 8), std::string("tffp\0\0\1\0", 8));
  EXPECT_EQ(file.substr(68), stateBytes);
}

TEST_F(UserPresetsTest, LoadingRestoresValuesAndTheProgramName)
{
  ASSERT_TRUE(Plug().RestorePreset("Tom de-boxer"));
  ASSERT_TRUE(Plug().SaveUserPreset("Mine"));

  auto other = MakeHost();
  other->Open();
  TavrikLumeq& plug = PlugOf(*other);
  // A freshly opened host is on program 0, so loading renames that program.
  ASSERT_EQ(plug.GetCurrentPresetIdx(), 0);
  ASSERT_TRUE(plug.LoadUserPreset("Mine"));
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(other->GetParameterValue(i), Value(i)) << i;
  EXPECT_STREQ(plug.GetPresetName(0), "Tom de-boxer");
  EXPECT_DOUBLE_EQ(plug.GetEngine().GetPreEqGain(0), -12.502326);

  EXPECT_FALSE(plug.LoadUserPreset("Not there"));
  // The file starts with the right first tag but holds nothing else the reader needs.
  WriteText(Folder() / "Foreign.fxp", "CcnK and then nothing useful at all, not even the right unique ID....");
  EXPECT_FALSE(plug.LoadUserPreset("Foreign"));
  // A refused load also leaves the program name unchanged.
  EXPECT_STREQ(plug.GetPresetName(0), "Tom de-boxer");
}

// Program files as other hosts and editors write them: their length and count
// fields disagree with ours and are not read; only a file that lacks what the
// reader needs is refused, and then nothing changes.
TEST_F(UserPresetsTest, FilesLoadWhateverTheirLengthFieldsAndCutOnesAreRefused)
{
  ASSERT_TRUE(Plug().RestorePreset("Tom de-boxer"));
  ASSERT_TRUE(Plug().SaveUserPreset("Mine"));
  const std::string good = ReadText(Folder() / "Mine.fxp");
  std::vector<double> saved;
  for (int i = 0; i < kNumParams; ++i)
    saved.push_back(Value(i));

  // Takes the string by value and returns a patched copy, writing value big-endian at offset at.
  const auto patched = [](std::string bytes, std::size_t at, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
  };
  const auto size = static_cast<uint32_t>(good.size());
  // Normalised 0.5 everywhere but "Gain Reduction" at 0.8; the count field says 100.
  std::string list = good.substr(0, 56);
  list.replace(8, 4, "FxCk");
  list = patched(list, 24, 100);
  for (int i = 0; i < kNumParams; ++i)
    list = patched(list + std::string(4, '\0'), 56 + 4 * static_cast<std::size_t>(i),
                   std::bit_cast<uint32_t>(i == kGainReduction ? 0.8f : 0.5f));

  const std::vector<std::pair<std::string, std::string>> accepted = {
    {"byte count past the end", patched(good, 4, size + 4096)},
    {"byte count 0", patched(good, 4, 0)},
    {"chunk length 0", patched(good, 56, 0)},
    {"chunk length past the end", patched(good, 56, size)},
    {"chunk length smaller than the chunk", patched(good, 56, 20)},
    {"float count past the floats present", list},
  };
  for (const auto& [what, bytes] : accepted)
  {
    WriteText(Folder() / "Other.fxp", bytes);
    auto other = MakeHost();
    other->Open();
    EXPECT_TRUE(PlugOf(*other).LoadUserPreset("Other")) << what;
    EXPECT_STREQ(PlugOf(*other).GetPresetName(0), "Tom de-boxer") << what;
    if (bytes == list)
    {
      // 0.8 normalised on the 0 to 100 Gain Reduction range is 80; float precision is why a
      // tolerance is needed.
      EXPECT_NEAR(other->GetParameterValue(kGainReduction), 80.0, 1e-4) << what;
      // Attack is checked in normalised terms, since 0.5 of its range is the value that was
      // written.
      EXPECT_NEAR(other->GetParameterNormalized(kAttack), 0.5, 1e-6) << what;
    }
    else
      for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(other->GetParameterValue(i), saved[static_cast<std::size_t>(i)]) << what << " " << i;
  }

  const std::vector<std::pair<std::string, std::string>> refused = {
    {"state text cut by one byte", good.substr(0, good.size() - 1)},
    {"state text cut in half", good.substr(0, 68 + (good.size() - 68) / 2)},
    {"state length only", good.substr(0, 72)},
    {"chunk marker only", good.substr(0, 64)},
    {"header only", good.substr(0, 60)},
    {"header cut", good.substr(0, 58)},
    {"one float short", list.substr(0, list.size() - 4)},
    {"last float cut", list.substr(0, list.size() - 1)},
  };
  // One host serves every refused file, so each refusal must leave it exactly as opened for the
  // before values to stay valid.
  auto other = MakeHost();
  other->Open();
  std::vector<double> before;
  for (int i = 0; i < kNumParams; ++i)
    before.push_back(other->GetParameterValue(i));
  for (const auto& [what, bytes] : refused)
  {
    WriteText(Folder() / "Other.fxp", bytes);
    EXPECT_FALSE(PlugOf(*other).LoadUserPreset("Other")) << what;
    // A fresh host's program 0 keeps its original name through every refused load.
    EXPECT_STREQ(PlugOf(*other).GetPresetName(0), "Empty") << what;
    for (int i = 0; i < kNumParams; ++i)
      EXPECT_EQ(other->GetParameterValue(i), before[static_cast<std::size_t>(i)]) << what << " " << i;
  }
}

TEST_F(UserPresetsTest, NamesThatWouldLeaveTheFolderAreRefused)
{
  // The names hold separators of both kinds, dot names, an embedded NUL and control characters
  // (newline, tab, DEL, escape).
  const std::string unsafe[] = {"../escape", "a/b", "/abs", "a\\b", "..", ".", std::string("a\0b", 3),
                                "line\nbreak", "tab\t", "\x7f", "\x1b[0m"};
  for (const std::string& name : unsafe)
  {
    std::string path = "untouched";
    EXPECT_FALSE(Plug().UserPresetPath(name, path)) << name;
    // A refused name leaves the output argument as it was.
    EXPECT_EQ(path, "untouched");
    EXPECT_FALSE(Plug().SaveUserPreset(name));
    EXPECT_FALSE(Plug().LoadUserPreset(name));
  }
  EXPECT_TRUE(FolderEntries(Folder()).empty());
  // Nothing was written anywhere else in the home folder either: it still holds only the settings
  // folder entry.
  EXPECT_TRUE(FolderEntries(mHome.Path()) == std::vector<std::string>{"TavrikLumeq"});
}

TEST_F(UserPresetsTest, FineNamesStayByteExact)
{
  // The empty name maps to ".fxp"; "a.fxp" becomes "a.fxp.fxp". A Latin-1 byte name is added only
  // where file names are bytes.
  std::vector<std::string> names = {"Mine", "", " spaced  out ", "Caf\xc3\xa9", "...x", "a.fxp",
                                    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "Se\xc3\xb1" "al \xf0\x9f\x8e\xb8"};
  if (tl_test::kFileNamesAreBytes)
    names.push_back("Caf\xe9");
  for (const std::string& name : names)
  {
    std::string path;
    ASSERT_TRUE(Plug().UserPresetPath(name, path)) << name;
    // The path is the folder, a forward slash, the name unchanged and ".fxp".
    EXPECT_EQ(path, FolderText() + "/" + name + ".fxp");
    EXPECT_TRUE(Plug().SaveUserPreset(name)) << name;
    EXPECT_TRUE(fs::is_regular_file(tl_test::PathOf(path))) << name;
  }
  Plug().ScanUserPresets();
  const std::vector<std::string>& listed = Plug().GetUserPresetNames();
  // Compared as multisets, because the listing order is the platform's own.
  EXPECT_EQ(std::multiset<std::string>(listed.begin(), listed.end()),
            std::multiset<std::string>(names.begin(), names.end()));
}

TEST_F(UserPresetsTest, ScanListsFilesEndingInFxpOnly)
{
  // The suffix match counts case and needs the dot, so "b.FXP", "fxp" and names with more after
  // ".fxp" are not listed.
  for (const char* name : {"a.fxp", "b.FXP", "c.fxp.bak", "d", ".fxp", "fxp", "Mine.fxp.tmp1-0"})
    WriteText(Folder() / name, "x");
  // A directory whose name ends in ".fxp" is listed as "e", while the subfolder's contents are not
  // searched.
  fs::create_directory(Folder() / "e.fxp");
  fs::create_directory(Folder() / "sub");
  WriteText(Folder() / "sub" / "deeper.fxp", "x");

  Plug().ScanUserPresets();
  const std::vector<std::string>& names = Plug().GetUserPresetNames();
  EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()), (std::multiset<std::string>{"a", "", "e"}));

  // The platform's listing order, not sorted.
  std::vector<std::string> listing;
  for (const std::string& entry : FolderEntries(Folder()))
    if (entry == "a.fxp" || entry == ".fxp" || entry == "e.fxp")
      listing.push_back(entry.substr(0, entry.size() - 4));
  // Keeping only the listed entries, minus their ".fxp", in directory order must give the scan's
  // exact sequence.
  EXPECT_EQ(names, listing);
}

TEST_F(UserPresetsTest, NamesThatAreNotUtf8AreListedAsTheirBytes)
{
  if (!tl_test::kFileNamesAreBytes)
    GTEST_SKIP() << "file names are UTF-16 here";
  WriteText(Folder() / "Caf\xe9.fxp", "x");
  WriteText(Folder() / "\xff\xfe.fxp", "x");
  Plug().ScanUserPresets();
  const std::vector<std::string>& names = Plug().GetUserPresetNames();
  EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
            (std::multiset<std::string>{"Caf\xe9", "\xff\xfe"}));
}

// Where file names are UTF-16, a name that is not UTF-8 names no file: it is
// refused, and nothing is written under some other name.
TEST_F(UserPresetsTest, NamesThatAreNotUtf8AreRefusedWhereNamesAreUtf16)
{
  if (tl_test::kFileNamesAreBytes)
    GTEST_SKIP() << "file names are bytes here";
  // "cut \xe6\x97" ends partway through a multi-byte character.
  for (const std::string name : {"Caf\xe9", "\xff\xfe", "cut \xe6\x97"})
  {
    EXPECT_FALSE(Plug().SaveUserPreset(name)) << name;
    EXPECT_FALSE(Plug().LoadUserPreset(name)) << name;
  }
  EXPECT_TRUE(FolderEntries(Folder()).empty());
}

// A user whose name goes beyond ASCII has a settings folder whose path does too.
TEST(UserPresetsHomeTest, SettingsFolderUnderANameBeyondAscii)
{
  // The fake home's user name contains multi-byte UTF-8 characters.
  ConfigHome home("J\xc3\xbcrgen \xce\xa9mega");
  auto host = MakeHost();
  host->Open();
  TavrikLumeq& plug = PlugOf(*host);
  // The folder path is returned as UTF-8 text, matching the path the fake home gives.
  EXPECT_EQ(TavrikLumeq::SettingsFolder(), tl_test::Utf8Of(home.SettingsFolder()));
  ASSERT_TRUE(fs::is_directory(home.SettingsFolder()));

  const std::string name = "Ch\xc5\x93ur \xe2\x99\xab";
  ASSERT_TRUE(plug.RestorePreset("Fix the kick"));
  ASSERT_TRUE(plug.SaveUserPreset(name));
  plug.SavePreferences(2);
  // The preset file and the preferences file are the folder's only two entries.
  EXPECT_EQ(FolderEntries(home.SettingsFolder()).size(), 2u);

  auto other = MakeHost();
  other->Open();
  TavrikLumeq& second = PlugOf(*other);
  // A second host reads back the preferences saved by the first.
  EXPECT_EQ(second.GetDarkMode(), 2);
  second.ScanUserPresets();
  EXPECT_EQ(second.GetUserPresetNames(), std::vector<std::string>{name});
  ASSERT_TRUE(second.LoadUserPreset(name));
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(other->GetParameterValue(i), host->GetParameterValue(i)) << i;
}

TEST_F(UserPresetsTest, ScanRecreatesAMissingFolder)
{
  WriteText(Folder() / "a.fxp", "x");
  Plug().ScanUserPresets();
  ASSERT_EQ(Plug().GetUserPresetNames().size(), 1u);

  fs::remove_all(Folder());
  // Saving does not recreate the removed folder; only the scan below does.
  EXPECT_FALSE(Plug().SaveUserPreset("Lost"));
  Plug().ScanUserPresets();
  EXPECT_TRUE(fs::is_directory(Folder()));
  EXPECT_TRUE(Plug().GetUserPresetNames().empty());
}

TEST_F(UserPresetsTest, SavingUnderAnExistingNameReplacesTheFile)
{
  ASSERT_TRUE(Plug().RestorePreset("Fix the kick"));
  ASSERT_TRUE(Plug().SaveUserPreset("Same"));
  ASSERT_TRUE(Plug().RestorePreset("Better bass"));
  ASSERT_TRUE(Plug().SaveUserPreset("Same"));
  // The second save left one file behind under that name, not two.
  EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"Same.fxp"});
  ASSERT_TRUE(Plug().RestorePreset(0));
  ASSERT_TRUE(Plug().LoadUserPreset("Same"));
  // Program 0 is restored first, so an Attack of 300 can only come from the second save replacing
  // the first.
  EXPECT_EQ(Value(kAttack), 300);
}

}  // namespace
