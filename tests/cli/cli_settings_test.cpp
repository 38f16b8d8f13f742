// Presets, --set, and the saved settings reproducing a render bit for bit.
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

// The number after {"name":NAME,"value": in a JSON state.
double StateValue(const std::string& state, const std::string& name)
{
  // Searches for the exact text {"name":"NAME","value": and parses the number right after it. For
  // example, {"name":"Gain Reduction","value":80.0} gives 80.0. The result is -1 when the name is
  // missing or the spacing differs.
  std::string key = R"({"name":")";
  key.append(name).append(R"(","value":)");
  const auto at = state.find(key);
  return at == std::string::npos ? -1.0 : std::strtod(state.c_str() + at + key.size(), nullptr);
}

class CliSettings : public ::testing::Test
{
protected:
  // Each test starts from a 1.5 s stereo float WAV written before the test runs.
  void SetUp() override { WriteTestAudio(input, 2); }

  CommandResult Render(const std::string& output, std::vector<std::string> options)
  {
    std::vector<std::string> args{"render", input, folder.File(output), "-q"};
    args.insert(args.end(), options.begin(), options.end());
    return RunCli(folder, args);
  }

  CliTestFolder folder;
  // Declared after folder because members are built in declaration order; folder.File needs a
  // constructed folder.
  std::string input = folder.File("in.wav");
};

TEST_F(CliSettings, SavedStateAndProgramFileReproduceTheRenderBitForBit)
{
  // One render stores the combined preset and --set values both as a state file and as a program
  // file.
  const CommandResult first = Render("a.wav", {"--preset", "Vocals focus", "--set", "Gain Reduction=80", "--set",
                                               "Upper limit=8000", "--save-state", folder.File("s.state"),
                                               "--save-fxp", folder.File("p.fxp")});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(Render("default.wav", {}).status, 0);
  // The outputs are compared as raw file bytes, so header and samples must be identical.
  const std::string reference = ReadText(folder.File("a.wav"));
  EXPECT_FALSE(reference == ReadText(folder.File("default.wav"))) << "the preset and settings change the sound";

  // The state holds the values asked for: exactly where the shape allows, else
  // the nearest value above, never one that a cut to whole hertz would lower.
  const std::string state = ReadText(folder.File("s.state"));
  EXPECT_NE(state.find(R"({"name":"Gain Reduction","value":80.0})"), std::string::npos) << state;
  const double upper = StateValue(state, "Upper limit");
  // Upper limit may be stored just above 8000, but by less than 1e-9. Truncating it to whole hertz
  // still gives 8000, never 7999.
  EXPECT_GE(upper, 8000.0);
  EXPECT_LT(upper, 8000.0 + 1e-9);
  // 20 filters is the preset's value; no --set touches it.
  EXPECT_NE(state.find(R"({"name":"Number of filters","value":20.0})"), std::string::npos) << state;

  const CommandResult fromState = Render("b.wav", {"--state", folder.File("s.state")});
  ASSERT_EQ(fromState.status, 0) << fromState.err;
  EXPECT_TRUE(ReadText(folder.File("b.wav")) == reference) << "b.wav differs";

  const CommandResult fromProgram = Render("c.wav", {"--fxp", folder.File("p.fxp")});
  ASSERT_EQ(fromProgram.status, 0) << fromProgram.err;
  EXPECT_TRUE(ReadText(folder.File("c.wav")) == reference) << "c.wav differs";

  // A program file in the settings folder is a user preset.
  std::filesystem::create_directories(folder.SettingsFolder());
  // The file name without .fxp ("Mine") becomes the name that --user-preset takes.
  std::filesystem::copy_file(folder.File("p.fxp"), folder.SettingsFolder() + "/Mine.fxp");
  const CommandResult fromUser = Render("d.wav", {"--user-preset", "Mine"});
  ASSERT_EQ(fromUser.status, 0) << fromUser.err;
  EXPECT_TRUE(ReadText(folder.File("d.wav")) == reference) << "d.wav differs";
}

TEST_F(CliSettings, ParameterListProgramFileSetsNormalisedValues)
{
  // 26 normalised values, all at mid-range except the two set below.
  std::vector<float> values(26, 0.5f);
  values[7] = 0.8f;   // "Gain Reduction": 80 %
  values[25] = 0.0f;  // "Delta" off
  WriteBytes(folder.File("list.fxp"), ParamListProgramFile(values));
  const CommandResult result = Render("a.wav", {"--fxp", folder.File("list.fxp"), "--save-state", folder.File("s")});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string state = ReadText(folder.File("s"));
  EXPECT_NEAR(StateValue(state, "Gain Reduction"), 80.0, 1e-4);
  // Mid-range 0.5 must arrive as 505 in Attack's own units, not stay normalised.
  EXPECT_NEAR(StateValue(state, "Attack"), 505.0, 1e-3);
  // For the on/off Bypass, 0.5 reads as on.
  EXPECT_EQ(StateValue(state, "Bypass"), 1.0);
  EXPECT_EQ(StateValue(state, "Delta"), 0.0);
}

// Other hosts fill the length and count fields by other conventions; they are not read.
TEST_F(CliSettings, ProgramFileLengthAndCountFieldsAreNotRead)
{
  ASSERT_EQ(Render("a.wav", {"--preset", "Vocals focus", "--save-fxp", folder.File("p.fxp"), "--save-state",
                             folder.File("s.state")})
              .status,
            0);
  std::string program = ReadText(folder.File("p.fxp"));
  // Overwrites four bytes at at with value, most significant byte first.
  const auto patch = [&program](std::size_t at, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
      program[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  // Offset 4 is the byte-count word. It is made to claim 4096 bytes more than the file holds.
  patch(4, static_cast<uint32_t>(program.size() + 4096));  // byte count past the end
  patch(56, 0);                                           // chunk length 0
  WriteBytes(folder.File("other.fxp"), program);
  const CommandResult fromOther = Render("b.wav", {"--fxp", folder.File("other.fxp"), "--save-state", folder.File("o")});
  ASSERT_EQ(fromOther.status, 0) << fromOther.err;
  // The state after loading the patched file must equal the one from the untouched program.
  EXPECT_EQ(ReadText(folder.File("o")), ReadText(folder.File("s.state")));

  std::vector<float> values(26, 0.5f);
  values[7] = 0.8f;
  std::string list = ParamListProgramFile(values);
  // The count word sits at bytes 24..27, big-endian, so byte 27 alone sets it to 100 while only 26
  // floats follow.
  list[27] = 100;  // the count field claims 100 values
  WriteBytes(folder.File("list.fxp"), list);
  const CommandResult fromList = Render("c.wav", {"--fxp", folder.File("list.fxp"), "--save-state", folder.File("l")});
  ASSERT_EQ(fromList.status, 0) << fromList.err;
  // The value at index 7 still lands on Gain Reduction.
  EXPECT_NEAR(StateValue(ReadText(folder.File("l")), "Gain Reduction"), 80.0, 1e-4);
}

TEST_F(CliSettings, ProgramFileCarriesTheCurrentPresetName)
{
  ASSERT_EQ(Render("a.wav", {"--preset", "Fix the kick", "--save-fxp", folder.File("p.fxp")}).status, 0);
  const std::string program = ReadText(folder.File("p.fxp"));
  // At least 60 bytes, so every substr below reads real bytes.
  ASSERT_GE(program.size(), 60u);
  EXPECT_EQ(program.substr(0, 4), "CcnK");
  EXPECT_EQ(program.substr(8, 4), "FPCh");
  EXPECT_EQ(program.substr(16, 4), "VezI");
  // The name starts at offset 28. Only its 12 characters are compared, not the padding after it.
  EXPECT_EQ(program.substr(28, 12), std::string("Fix the kick"));
}

// Loading a program file names the current slot after the file's program, so
// saving it again keeps the name.
TEST_F(CliSettings, LoadedProgramNameIsSavedAgain)
{
  const auto programName = [this](const std::string& file) {
    const std::string program = ReadText(folder.File(file));
    // The name field is bytes 28..55 and is read up to the first NUL. A file shorter than 56 bytes
    // yields "(short)" instead of reading past its end.
    return program.size() < 56 ? std::string("(short)") : std::string(program.c_str() + 28, strnlen(program.c_str() + 28, 28));
  };
  ASSERT_EQ(Render("a.wav", {"--preset", "Fix the kick", "--save-fxp", folder.File("p.fxp")}).status, 0);
  std::filesystem::create_directories(folder.SettingsFolder());
  std::filesystem::copy_file(folder.File("p.fxp"), folder.SettingsFolder() + "/Mine.fxp");
  std::string nameless = ReadText(folder.File("p.fxp"));
  // Blanks the whole name field. Loading this program must leave the name "Empty".
  std::fill(nameless.begin() + 28, nameless.begin() + 56, '\0');
  WriteBytes(folder.File("nameless.fxp"), nameless);
  // ParamListProgramFile always names its program "Listed".
  WriteBytes(folder.File("list.fxp"), ParamListProgramFile(std::vector<float>(26, 0.5f)));

  // Each case pairs loading options with the name expected in the re-saved file. A --set after
  // loading must not change that name.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
    {{"--fxp", folder.File("p.fxp")}, "Fix the kick"},
    {{"--user-preset", "Mine"}, "Fix the kick"},
    {{"--fxp", folder.File("list.fxp")}, "Listed"},
    {{"--fxp", folder.File("p.fxp"), "--set", "Gain Reduction=80"}, "Fix the kick"},
    {{"--fxp", folder.File("nameless.fxp")}, "Empty"},
  };
  for (const auto& [options, expected] : cases)
  {
    std::vector<std::string> args = options;
    // Every case saves to the same again.fxp, overwriting the one before.
    args.insert(args.end(), {"--save-fxp", folder.File("again.fxp")});
    const CommandResult result = Render("b.wav", args);
    // options[1] is the file or preset each case loads, used to label failures.
    ASSERT_EQ(result.status, 0) << options[1] << ": " << result.err;
    EXPECT_EQ(programName("again.fxp"), expected) << options[1];
  }
}

TEST_F(CliSettings, SettingsComeAfterThePresetInTheirOwnUnits)
{
  // "Vocals focus" sets 25 % gain reduction and 30 bins; the --set after it wins.
  const CommandResult result =
    Render("a.wav", {"--preset", "Vocals focus", "--set", "Gain Reduction=80", "--set", "Pre Eq Band 1 Freq=1000",
                     "--set", "Delta=on", "--set", "Filters Q=2.5", "--save-state", folder.File("s.state")});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string state = ReadText(folder.File("s.state"));
  // Exact equality: whole percent and Q values are stored without rounding.
  EXPECT_EQ(StateValue(state, "Gain Reduction"), 80.0);
  // 30 bins comes from the preset, which no --set here overrides.
  EXPECT_EQ(StateValue(state, "Average num bins"), 30.0);
  EXPECT_EQ(StateValue(state, "Delta"), 1.0);
  EXPECT_EQ(StateValue(state, "Filters Q"), 2.5);
  // A frequency may be stored just above the value asked for, by less than 1e-9, as with Upper
  // limit above.
  EXPECT_GE(StateValue(state, "Pre Eq Band 1 Freq"), 1000.0);
  EXPECT_LT(StateValue(state, "Pre Eq Band 1 Freq"), 1000.0 + 1e-9);
}

TEST_F(CliSettings, ParamsListsAllTwentySixWithUnitRangeDefaultAndStep)
{
  const CommandResult result = RunCli(folder, {"params"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Each line ends in a newline: one heading line plus one line per parameter.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 27) << result.out;  // heading + 26
  // Each row lists texts that must appear on its parameter's line. Filters Q has no unit text, and
  // Delta shows off/on with default off.
  const struct
  {
    const char* name;
    std::vector<const char*> fields;
  } rows[] = {
    {"Gain Reduction", {"%", "0 .. 100", "50", "1"}},
    {"Upper limit", {"Hz", "20 .. 20000", "10000"}},
    {"Filters Q", {"1 .. 12", "8", "0.1"}},
    {"Delta", {"off/on", "off"}},
  };
  for (const auto& row : rows)
  {
    const auto at = result.out.find(row.name);
    ASSERT_NE(at, std::string::npos) << row.name;
    // Cuts the line from the name to the next newline. If no newline follows, substr takes the
    // rest of the output.
    const std::string line = result.out.substr(at, result.out.find('\n', at) - at);
    for (const char* field : row.fields)
      EXPECT_NE(line.find(field), std::string::npos) << line << " lacks " << field;
  }
}

TEST_F(CliSettings, PresetsListsFactoryInSlotOrderThenUserPresets)
{
  std::filesystem::create_directories(folder.SettingsFolder());
  // Saving a program straight into the settings folder makes it a user preset named "My bright
  // one".
  ASSERT_EQ(Render("a.wav", {"--save-fxp", folder.SettingsFolder() + "/My bright one.fxp"}).status, 0);
  // A file without the .fxp extension must not be listed.
  WriteBytes(folder.SettingsFolder() + "/notes.txt", "not a preset");

  const CommandResult result = RunCli(folder, {"presets"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> inOrder{"Empty",        "Fix the kick",    "Snare opener",    "Vocals focus",
                                         "Master sweetener", "My bright one"};
  std::size_t last = 0;
  for (const auto& name : inOrder)
  {
    // Each search starts at the previous match, so every name must appear at or after the one
    // before it.
    const auto at = result.out.find(name, last);
    ASSERT_NE(at, std::string::npos) << name << " missing or out of order in\n" << result.out;
    last = at;
  }
  EXPECT_EQ(result.out.find("notes"), std::string::npos);
}

}  // namespace
