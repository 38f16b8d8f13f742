/*
 * Tests saving and loading the current program as an FXP-style file through TestPlug. Helpers read
 * and write whole files and big-endian words, ParamsFile builds a float-list file by hand, and the
 * fixture restores "Fix the kick" into slot 1 so saves carry that name and state. Saved files are
 * checked at their byte offsets; loads must fill the current slot's values and name, ignore length
 * and count fields, and refuse bad or truncated input without any change. A second plug-in with
 * its own text state shows that a state reading past its chunk is refused and undone.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/make_plug.h"
#include "framework/program_file.h"
#include "tests/support/temp_folder.h"
#include "test_plug.h"

namespace {

// Reads every byte of the file in binary mode.
std::vector<uint8_t> ReadAll(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads the four bytes at offset at as a big-endian word; bytes 00 00 27 DB give 10203.
uint32_t BE(const std::vector<uint8_t>& bytes, std::size_t at)
{
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
         uint32_t{bytes[at + 3]};
}

// Appends value as four bytes, high byte first.
void PutBE(std::vector<uint8_t>& bytes, uint32_t value)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Takes n raw bytes from offset at, embedded zeros included.
std::string Text(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t n)
{
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
}

class ProgramFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    plug = iplug::MakePlug<TestPlug>(iplug::InstanceInfo{});
    plug->MakeDefaultPreset();
    plug->MakePreset("Fix the kick", 6.5, 50.000114, 5, 1, 10.9, 25.0, 0.999999);
    plug->RestorePreset(1);
    plug->paramCalls.clear();
  }

  // Current value of every parameter in index order, for comparing whole states.
  std::vector<double> Values() const
  {
    std::vector<double> values;
    for (int i = 0; i < plug->NParams(); ++i)
      values.push_back(plug->GetParam(i)->Value());
    return values;
  }

  // FxCk file: normalised floats, big-endian.
  std::vector<uint8_t> ParamsFile(const std::vector<float>& values, const char* name = "Floats") const
  {
    // Header words go in the order magic, byte count, kind, version, unique ID, file version and
    // value count, then a 28-byte name and the floats.
    std::vector<uint8_t> bytes;
    PutBE(bytes, 0x43636E4B);  // CcnK
    // The byte count leaves out the first two words: seven floats give 48 + 28 = 76 in an 84-byte
    // file.
    PutBE(bytes, static_cast<uint32_t>(48 + 4 * values.size()));
    PutBE(bytes, 0x4678436B);  // FxCk
    PutBE(bytes, 1);
    PutBE(bytes, TestPlug::kUniqueID);
    PutBE(bytes, 1);
    PutBE(bytes, static_cast<uint32_t>(values.size()));
    char field[28] = {};
    // Copying at most 27 characters keeps a terminating zero in the 28-byte field.
    std::strncpy(field, name, sizeof(field) - 1);
    bytes.insert(bytes.end(), field, field + 28);
    for (float v : values)
      PutBE(bytes, std::bit_cast<uint32_t>(v));
    return bytes;
  }

  tl_test::TempFolder folder{"tl_framework"};
  std::unique_ptr<TestPlug> plug;
};

TEST_F(ProgramFileTest, LayoutAtItsOffsets)
{
  const std::string path = folder.File("Mine.fxp");
  ASSERT_TRUE(plug->SavePresetAsFXP(path.c_str()));
  const std::vector<uint8_t> bytes = ReadAll(path);

  const std::size_t stateSize = 8 * TestPlug::kNumParams;  // the test plug keeps the plain form
  // 60 header bytes, 8 chunk-header bytes and 56 state bytes make 124.
  ASSERT_EQ(bytes.size(), 60 + 8 + stateSize);
  EXPECT_EQ(Text(bytes, 0, 4), "CcnK");
  // Unlike ParamsFile, a saved file's byte count is the whole file size.
  EXPECT_EQ(BE(bytes, 4), bytes.size());
  EXPECT_EQ(Text(bytes, 8, 4), "FPCh");
  EXPECT_EQ(BE(bytes, 12), 1u);
  EXPECT_EQ(BE(bytes, 16), static_cast<uint32_t>(TestPlug::kUniqueID));
  // The version field holds the decimal form of the plug-in version.
  EXPECT_EQ(BE(bytes, 20), 10203u);
  EXPECT_EQ(BE(bytes, 24), static_cast<uint32_t>(TestPlug::kNumParams));
  EXPECT_EQ(Text(bytes, 28, 28), std::string("Fix the kick") + std::string(16, '\0'));
  // The chunk length covers the 8-byte chunk header plus the state.
  EXPECT_EQ(BE(bytes, 56), 8 + stateSize);
  EXPECT_EQ(Text(bytes, 60, 8), std::string("tffp\0\0\1\0", 8));
  double gain = 0.0;
  // The state bytes are copied as they are, so the first double read in native order is Gain from
  // the preset.
  std::memcpy(&gain, bytes.data() + 68, 8);
  EXPECT_EQ(gain, 6.5);
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(ProgramFileTest, LongProgramNameKeepsATerminatingZero)
{
  plug->ModifyCurrentPreset("A preset name that is far longer than the field");
  const std::string path = folder.File("long.fxp");
  ASSERT_TRUE(plug->SavePresetAsFXP(path.c_str()));
  const std::vector<uint8_t> bytes = ReadAll(path);
  // Only the first 27 characters fit before the terminating zero.
  EXPECT_EQ(Text(bytes, 28, 28), std::string("A preset name that is far l") + '\0');
}

TEST_F(ProgramFileTest, RoundTripStoresStateAndNameInTheCurrentSlot)
{
  const std::string path = folder.File("Mine.fxp");
  ASSERT_TRUE(plug->SavePresetAsFXP(path.c_str()));
  const std::vector<double> saved = Values();

  plug->RestorePreset(0);
  ASSERT_NE(Values(), saved);
  plug->paramCalls.clear();
  // The load fills the current slot 0, not slot 1 where the saved preset came from.
  ASSERT_TRUE(plug->LoadPresetFromFXP(path.c_str()));
  EXPECT_EQ(Values(), saved);
  EXPECT_EQ(plug->GetCurrentPresetIdx(), 0);
  EXPECT_STREQ(plug->GetPresetName(0), "Fix the kick");
  // Replayed once by the file's state and once by the recall of the slot.
  EXPECT_EQ(plug->paramCalls.size(), 4u * TestPlug::kNumParams);

  // Switching away and back shows the file's values were stored in slot 0, not only applied.
  plug->RestorePreset(1);
  plug->RestorePreset(0);
  EXPECT_EQ(Values(), saved);
}

TEST_F(ProgramFileTest, EmptyProgramNameKeepsTheSlotName)
{
  std::vector<uint8_t> bytes = ParamsFile(std::vector<float>(TestPlug::kNumParams, 0.5f), "");
  plug->RestorePreset(0);
  // An empty name field leaves the slot named "Empty".
  ASSERT_TRUE(plug->LoadPresetFromFXPData(bytes.data(), bytes.size()));
  EXPECT_STREQ(plug->GetPresetName(0), "Empty");
}

TEST_F(ProgramFileTest, ReadsNormalisedFloatFiles)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Gain 0.75 -> 9 dB, Lower limit 0.5 -> 632.46 Hz, Bins NaN -> unchanged, Switch 1 -> on,
  // Attack 0 -> 10 ms, Amount 0.25 -> 25 %, Q 1 -> 12.
  const std::vector<uint8_t> bytes = ParamsFile({0.75f, 0.5f, nan, 1.0f, 0.0f, 0.25f, 1.0f});
  ASSERT_TRUE(plug->LoadPresetFromFXPData(bytes.data(), bytes.size()));
  EXPECT_DOUBLE_EQ(plug->GetParam(TestPlug::kGain)->Value(), 9.0);
  EXPECT_NEAR(plug->GetParam(TestPlug::kLowerLimit)->Value(), 632.4555, 1e-3);
  // Bins keeps 5 from the fixture's preset because the NaN is skipped.
  EXPECT_EQ(plug->GetParam(TestPlug::kBins)->Value(), 5.0);
  EXPECT_EQ(plug->GetParam(TestPlug::kSwitch)->Value(), 1.0);
  EXPECT_EQ(plug->GetParam(TestPlug::kAttack)->Value(), 10.0);
  EXPECT_DOUBLE_EQ(plug->GetParam(TestPlug::kAmount)->Value(), 25.0);
  EXPECT_DOUBLE_EQ(plug->GetParam(TestPlug::kQ)->Value(), 12.0);
  // The file's name goes to slot 1, current since SetUp.
  EXPECT_STREQ(plug->GetPresetName(1), "Floats");
}

// Byte count, chunk length and parameter count differ between hosts and
// editors; files read the same whatever they hold.
TEST_F(ProgramFileTest, LengthAndCountFieldsAreIgnored)
{
  const std::string path = folder.File("good.fxp");
  ASSERT_TRUE(plug->SavePresetAsFXP(path.c_str()));
  const std::vector<uint8_t> good = ReadAll(path);
  const std::vector<double> saved = Values();

  std::vector<float> floats = {0.75f, 0.5f, 0.5f, 1.0f, 0.0f, 0.25f, 1.0f};
  const std::vector<uint8_t> list = ParamsFile(floats, "Listed");
  plug->RestorePreset(0);
  ASSERT_TRUE(plug->LoadPresetFromFXPData(list.data(), list.size()));
  const std::vector<double> listed = Values();

  // Returns a copy of bytes with a big-endian word written over offset at.
  auto patched = [](std::vector<uint8_t> bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
    return bytes;
  };
  // Eight floats for seven parameters.
  std::vector<uint8_t> listWithExtra = ParamsFile({0.75f, 0.5f, 0.5f, 1.0f, 0.0f, 0.25f, 1.0f, 0.125f}, "Listed");
  const auto size = static_cast<uint32_t>(good.size());
  struct Case
  {
    std::string what;
    std::vector<uint8_t> bytes;
    // Refers to saved or listed, which outlive the cases vector.
    const std::vector<double>& expected;
    const char* name;
  };
  // Each case corrupts one length or count field of either the saved chunk file or the float list;
  // the expected values and name are those of the unmodified file. The parameter-count case also
  // sets the version word at 20 to 1.
  const std::vector<Case> cases = {
    {"byte count past the end", patched(good, 4, size + 1000), saved, "Fix the kick"},
    {"byte count in the VST 2 convention", patched(good, 4, size - 8), saved, "Fix the kick"},
    {"byte count 0", patched(good, 4, 0), saved, "Fix the kick"},
    {"byte count negative", patched(good, 4, 0xFFFFFFFF), saved, "Fix the kick"},
    {"chunk length 0", patched(good, 56, 0), saved, "Fix the kick"},
    {"chunk length past the end", patched(good, 56, size), saved, "Fix the kick"},
    {"chunk length negative", patched(good, 56, 0xFFFFFFF0), saved, "Fix the kick"},
    {"chunk length smaller than the chunk", patched(good, 56, 12), saved, "Fix the kick"},
    {"parameter count other", patched(patched(good, 24, 3), 20, 1), saved, "Fix the kick"},
    {"float count past the floats present", patched(list, 24, 100), listed, "Listed"},
    {"float count 0", patched(list, 24, 0), listed, "Listed"},
    {"float count negative", patched(list, 24, 0xFFFFFFFF), listed, "Listed"},
    {"byte count short of the floats", patched(list, 4, 8), listed, "Listed"},
    {"more floats than parameters", listWithExtra, listed, "Listed"},
  };
  for (const Case& c : cases)
  {
    // A fresh plug per case, so slot 0 is current and values and names start at their defaults.
    plug = iplug::MakePlug<TestPlug>(iplug::InstanceInfo{});
    plug->MakeDefaultPreset();
    // Defaults must differ from the expected state, or a load that did nothing would pass.
    ASSERT_NE(Values(), c.expected);
    EXPECT_TRUE(plug->LoadPresetFromFXPData(c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_EQ(Values(), c.expected) << c.what;
    EXPECT_STREQ(plug->GetPresetName(0), c.name) << c.what;
  }
}

TEST_F(ProgramFileTest, RefusesTruncatedAndForeignFilesWithoutChange)
{
  const std::string path = folder.File("good.fxp");
  ASSERT_TRUE(plug->SavePresetAsFXP(path.c_str()));
  const std::vector<uint8_t> good = ReadAll(path);
  plug->RestorePreset(0);
  const std::vector<double> before = Values();
  plug->paramCalls.clear();

  // Like the earlier helper but always starts from the good saved file.
  auto patched = [&](std::size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
    return bytes;
  };
  // The cases differ in magic, header version, unique ID, kind, float count or length, and each
  // must fail.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
    {"wrong magic", patched(0, 0x43636E4C)},
    {"wrong version", patched(12, 2)},
    {"foreign plug-in", patched(16, 0x12345678)},
    {"unknown kind", patched(8, 0x46427843)},
    {"two floats for seven parameters", ParamsFile({0.5f, 0.5f})},
    {"six floats, count claiming seven", ParamsFile({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f})},
    {"empty", {}},
  };
  // Leaves the "empty" case with no bytes.
  cases.back().second.clear();
  // Byte 27 is the low byte of the count word at 24, so the six-float file now claims seven
  // values.
  cases[5].second[27] = 7;
  // Every strict prefix of the saved file, from 0 bytes to one byte short, becomes a case.
  for (std::size_t n = 0; n < good.size(); ++n)
    cases.emplace_back("truncated to " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
  const std::vector<uint8_t> list = ParamsFile({0.75f, 0.5f, 0.5f, 1.0f, 0.0f, 0.25f, 1.0f});
  for (std::size_t n = 0; n < list.size(); ++n)
    cases.emplace_back("float list truncated to " + std::to_string(n),
                       std::vector<uint8_t>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n)));

  for (const auto& [what, bytes] : cases)
  {
    // Each case goes through the file on disk, so LoadPresetFromFXP reads what WriteAll wrote.
    WriteAll(path, bytes);
    EXPECT_FALSE(plug->LoadPresetFromFXP(path.c_str())) << what;
    EXPECT_EQ(Values(), before) << what;
    EXPECT_STREQ(plug->GetPresetName(0), "Empty") << what;
  }
  // No refused file caused any callback.
  EXPECT_TRUE(plug->paramCalls.empty());
  // A missing file also fails.
  EXPECT_FALSE(plug->LoadPresetFromFXP(folder.File("missing.fxp").c_str()));
  EXPECT_FALSE(plug->LoadPresetFromFXP(folder.Text().c_str()));
}

TEST_F(ProgramFileTest, UnwritablePathWritesNothing)
{
  // A path in a missing folder and an empty path both fail.
  EXPECT_FALSE(plug->SavePresetAsFXP(folder.File("no-such-folder/x.fxp").c_str()));
  EXPECT_FALSE(plug->SavePresetAsFXP(folder.Text().c_str()));
  EXPECT_FALSE(plug->SavePresetAsFXP(""));
  // No partial or leftover file is created in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(ProgramFileTest, SaveReplacesAnExistingFile)
{
  const std::string path = folder.File("Mine.fxp");
  WriteAll(path, std::vector<uint8_t>(1000, 0xAB));
  ASSERT_TRUE(plug->SavePresetAsFXP(path.c_str()));
  // The 1000-byte file is replaced whole by the 124-byte program, not written over in part.
  EXPECT_EQ(ReadAll(path).size(), 60u + 8u + 8u * TestPlug::kNumParams);
}

}  // namespace

namespace {

// Keeps its state as a length-prefixed text and falls back to the plain form
// when the text is empty, like a plug-in with its own state format.
class TextStatePlug final : public iplug::IPlug
{
public:
  static constexpr int kUniqueID = 0x54787450;

  static iplug::Config MakeConfig()
  {
    iplug::Config config;
    config.nParams = 1;
    config.nPresets = 1;
    config.channelIOStr = "2-2";
    config.uniqueID = kUniqueID;
    return config;
  }

  explicit TextStatePlug(const iplug::InstanceInfo& info) : IPlug(info, MakeConfig())
  {
    GetParam(0)->InitDouble("Level", 5.0, -1e300, 1e300, 0.1);
    // Slot 0 is named "Start", which a failed load must keep.
    MakeDefaultPreset("Start");
  }

  bool SerializeState(iplug::IByteChunk& chunk) const override
  {
    // The state is only the text of the value, with no plain doubles.
    chunk.PutStr(std::to_string(GetParam(0)->Value()));
    return true;
  }

  // Reads the text from startPos; an empty text falls back to plain doubles from the same
  // position, but the returned end is the one GetStr gave either way.
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override
  {
    std::string text;
    const int endPos = chunk.GetStr(text, startPos);
    if (text.empty())
      UnserializeParams(chunk, startPos);
    else
      GetParam(0)->Set(std::stod(text));
    return endPos;
  }
};

TEST(ProgramFileStateTest, StateRunningPastItsChunkIsRefusedAndUndone)
{
  auto plug = iplug::MakePlug<TextStatePlug>(iplug::InstanceInfo{});
  iplug::IByteChunk chunk;
  // Two header words go before the state in the hand-built chunk.
  const int32_t header[] = {0x70666674, 0x00010000};
  chunk.Put(&header[0]);
  chunk.Put(&header[1]);
  // The length prefix claims 1000 bytes of text while only 8 follow.
  const int32_t claimed = 1000;  // the text would end far past the chunk
  chunk.Put(&claimed);
  chunk.PutBytes("\x01\x02\x03\x04\x05\x06\x07\x40", 8);
  // Wraps the hand-made chunk in a program file for this plug-in's unique ID, named "Broken".
  const std::vector<uint8_t> file = iplug::BuildProgramFile(TextStatePlug::kUniqueID, 1, 1, "Broken",
                                                            chunk.GetData(), static_cast<std::size_t>(chunk.Size()));
  // The load fails and leaves both the value and the slot name as they were.
  EXPECT_FALSE(plug->LoadPresetFromFXPData(file.data(), file.size()));
  EXPECT_EQ(plug->GetParam(0)->Value(), 5.0);
  EXPECT_STREQ(plug->GetPresetName(0), "Start");

  // The same plug-in's own file loads.
  iplug::IByteChunk good;
  good.Put(&header[0]);
  good.Put(&header[1]);
  // A well-formed text that the same plug-in parses to 7.5.
  good.PutStr("7.5");
  const std::vector<uint8_t> goodFile = iplug::BuildProgramFile(
    TextStatePlug::kUniqueID, 1, 1, "Good", good.GetData(), static_cast<std::size_t>(good.Size()));
  EXPECT_TRUE(plug->LoadPresetFromFXPData(goodFile.data(), goodFile.size()));
  EXPECT_EQ(plug->GetParam(0)->Value(), 7.5);
  EXPECT_STREQ(plug->GetPresetName(0), "Good");
}

}  // namespace
