// Bad input: a clear message, the right exit status, and nothing lost.
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

// One row of the table. name also becomes the test name through the lambda at the end, so it must
// be unique and usable as a test name. The rows expect 2 where the arguments themselves are
// refused, and 1 where a file cannot be read, understood or written.
struct BadInputCase
{
  const char* name;
  std::vector<std::string> args;  // "@x" is the file x in the test folder
  int status;
  // Each keyword is found with find, so order and surrounding text do not matter.
  std::vector<std::string> keywords;  // all must appear on stderr
};

// Failure messages then show the row by its name instead of dumping the struct's bytes.
void PrintTo(const BadInputCase& bad, std::ostream* os) { *os << bad.name; }

class CliBadInput : public ::testing::TestWithParam<BadInputCase>
{
protected:
  // Each fixture file targets one row. garbage.state has length field 5 followed by only the 5
  // bytes {"par, which do not parse. wrong.state has length 12 for the 12 bytes {"params":7},
  // which do parse, but params is neither an array nor an empty object.
  void SetUp() override
  {
    WriteTestAudio(folder.File("in.wav"), 2);
    WriteTestAudio(folder.File("six.wav"), 6);
    WriteBytes(folder.File("empty.wav"), "");
    WriteBytes(folder.File("text.wav"), "this is not audio at all, just some words\n");
    WriteBytes(folder.File("out.wav"), "an existing output that must survive");
    WriteBytes(folder.File("garbage.state"), std::string("\x05\x00\x00\x00{\"par", 9));
    WriteBytes(folder.File("wrong.state"), std::string("\x0c\x00\x00\x00{\"params\":7}", 16));
    WriteBytes(folder.File("garbage.fxp"), "CcnK but nothing after it");
    // Index 3 is Number of filters, and 1.5 lies outside the 0..1 that a program file holds.
    // short.fxp has 25 values, one fewer than the 26 parameters.
    std::vector<float> outOfRange(26, 0.5f);
    outOfRange[3] = 1.5f;
    WriteBytes(folder.File("list.fxp"), ParamListProgramFile(outOfRange));
    WriteBytes(folder.File("short.fxp"), ParamListProgramFile(std::vector<float>(25, 0.5f)));
    // sub serves as a folder input, a folder output, and the detour in sub/../in.wav.
    std::filesystem::create_directories(folder.File("sub"));
    // A program file whose state has been cut short.
    ASSERT_EQ(RunCli(folder, {"render", folder.File("in.wav"), folder.File("ok.wav"), "-q", "--save-fxp",
                              folder.File("good.fxp")})
                .status,
              0);
    // good.fxp comes from a real render, so cut.fxp is a valid program file with its last 40 bytes
    // removed. ok.wav and good.fxp already exist before any count is taken.
    std::string program = ReadText(folder.File("good.fxp"));
    WriteBytes(folder.File("cut.fxp"), program.substr(0, program.size() - 40));
  }

  // Only a leading @ is replaced. For example, "@sub/../in.wav" becomes the test folder's path
  // joined with sub/../in.wav, while "-q" passes through unchanged.
  std::vector<std::string> Expand(const std::vector<std::string>& args) const
  {
    std::vector<std::string> expanded;
    for (const auto& arg : args)
      expanded.push_back(arg.starts_with("@") ? folder.File(arg.substr(1)) : arg);
    return expanded;
  }

  // gtest makes a new fixture object for every test, so each row gets its own folder and fresh
  // files.
  CliTestFolder folder;
};

// out.wav and empty.wav are checked in every row, including rows that never name them. An
// unchanged entry count shows that no new file was left at the top level. Files inside sub are not
// counted.
TEST_P(CliBadInput, FailsWithStatusAndMessageLeavingFilesAlone)
{
  const BadInputCase& bad = GetParam();
  const auto before = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
  const CommandResult result = RunCli(folder, Expand(bad.args));

  EXPECT_EQ(result.status, bad.status) << result.err;
  for (const auto& keyword : bad.keywords)
    EXPECT_NE(result.err.find(keyword), std::string::npos) << "missing '" << keyword << "' in: " << result.err;
  EXPECT_EQ(ReadText(folder.File("out.wav")), "an existing output that must survive");
  EXPECT_EQ(ReadText(folder.File("empty.wav")), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), before)
    << "no temporary or partial file is left behind";
}

const std::vector<std::string> kRender{"render", "@in.wav", "@out.wav"};

std::vector<std::string> Render(std::vector<std::string> extra)
{
  std::vector<std::string> args = kRender;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Some rows test matching rather than format. vocals focus must not match the preset Vocals focus,
// and the message lists the known names. ../../in must be refused as a user preset name.
// @sub/../in.wav must be recognised as INPUT itself. good.fxp given as --state must be rejected.
INSTANTIATE_TEST_SUITE_P(
  Table, CliBadInput,
  ::testing::Values(
    BadInputCase{"NoCommand", {}, 2, {"no command", "--help"}},
    BadInputCase{"UnknownCommand", {"mangle"}, 2, {"unknown command 'mangle'"}},
    BadInputCase{"MissingOutput", {"render", "@in.wav"}, 2, {"INPUT and OUTPUT"}},
    BadInputCase{"UnknownOption", Render({"--gain", "3"}), 2, {"unknown option '--gain'"}},
    BadInputCase{"OptionWithoutValue", Render({"--preset"}), 2, {"--preset needs a value"}},
    BadInputCase{"BlockSizeZero", Render({"--block-size", "0"}), 2, {"--block-size", "1 to 65536"}},
    BadInputCase{"TwoStartingPoints", Render({"--preset", "Empty", "--fxp", "@good.fxp"}), 2, {"at most one"}},
    BadInputCase{"MissingInput", {"render", "@nothing.wav", "@out.wav"}, 1, {"cannot read INPUT", "No such file"}},
    BadInputCase{"InputIsFolder", {"render", "@sub", "@out.wav"}, 1, {"cannot read INPUT", "folder"}},
    BadInputCase{"EmptyInput", {"render", "@empty.wav", "@out.wav"}, 1, {"INPUT", "empty"}},
    BadInputCase{"NotAudio", {"render", "@text.wav", "@out.wav"}, 1, {"cannot read INPUT", "as audio"}},
    BadInputCase{"SixChannels", {"render", "@six.wav", "@out.wav"}, 1,
                 {"TavrikLumeq processes mono or stereo; INPUT has 6 channels"}},
    BadInputCase{"UnknownPreset", Render({"--preset", "vocals focus"}), 2,
                 {"unknown preset \"vocals focus\"", "\"Vocals focus\"", "\"Master sweetener\""}},
    BadInputCase{"UnknownUserPreset", Render({"--user-preset", "../../in"}), 2, {"unknown user preset"}},
    BadInputCase{"UnknownParameter", Render({"--set", "Gain Reduktion=3"}), 2,
                 {"unknown parameter 'Gain Reduktion'", "did you mean \"Gain Reduction\""}},
    BadInputCase{"SetWithoutEquals", Render({"--set", "Gain Reduction"}), 2, {"NAME=VALUE"}},
    BadInputCase{"ValueAboveRange", Render({"--set", "Gain Reduction=120"}), 2, {"out of range", "0 .. 100 %"}},
    BadInputCase{"ValueBelowRange", Render({"--set", "Upper limit=5"}), 2, {"out of range", "20 .. 20000 Hz"}},
    BadInputCase{"ValueNotANumber", Render({"--set", "Attack=fast"}), 2, {"\"Attack\" takes a number"}},
    BadInputCase{"FractionForWholeNumber", Render({"--set", "Number of filters=7.5"}), 2, {"whole numbers"}},
    BadInputCase{"SwitchValue", Render({"--set", "Delta=maybe"}), 2, {"on or off"}},
    BadInputCase{"MalformedState", Render({"--state", "@garbage.state"}), 1, {"not a TavrikLumeq state"}},
    BadInputCase{"StateWithoutParams", Render({"--state", "@wrong.state"}), 1, {"not a TavrikLumeq state", "params"}},
    BadInputCase{"StateIsAProgramFile", Render({"--state", "@good.fxp"}), 1, {"not a TavrikLumeq state"}},
    BadInputCase{"MissingStateFile", Render({"--state", "@nothing.state"}), 1, {"cannot read state file"}},
    BadInputCase{"MalformedProgramFile", Render({"--fxp", "@garbage.fxp"}), 1, {"not a TavrikLumeq program file"}},
    BadInputCase{"ProgramValueOutOfRange", Render({"--fxp", "@list.fxp"}), 1, {"out of 0..1"}},
    BadInputCase{"ProgramListTooShort", Render({"--fxp", "@short.fxp"}), 1, {"holds 25 parameter values, not 26"}},
    BadInputCase{"TruncatedProgramFile", Render({"--fxp", "@cut.fxp"}), 1, {"not a TavrikLumeq program file"}},
    BadInputCase{"OutputIsInput", {"render", "@in.wav", "@sub/../in.wav"}, 2, {"same file as INPUT"}},
    BadInputCase{"SaveStateOverInput", Render({"--save-state", "@in.wav"}), 2, {"--save-state", "same file as INPUT"}},
    BadInputCase{"SaveTwiceToOneFile", Render({"--save-state", "@s", "--save-fxp", "@s"}), 2, {"the same file"}},
    BadInputCase{"OutputInMissingFolder", {"render", "@in.wav", "@missing/out.wav"}, 1, {"cannot write", "missing"}},
    BadInputCase{"OutputIsFolder", {"render", "@in.wav", "@sub"}, 2, {"output format"}},
    BadInputCase{"OutputUnknownExtension", {"render", "@in.wav", "@out.mp3"}, 2, {"cannot tell the output format"}},
    BadInputCase{"SaveIntoMissingFolder", Render({"--save-fxp", "@missing/p.fxp"}), 1, {"cannot write"}},
    BadInputCase{"ParamsTakesNoArguments", {"params", "x"}, 2, {"params takes no arguments"}},
    BadInputCase{"DemoIntoAFile", {"demo", "@in.wav"}, 1, {"cannot create the folder"}}),
  [](const ::testing::TestParamInfo<BadInputCase>& row) { return std::string(row.param.name); });

// Unlike the NoCommand row, which gives status 2, each of the three spellings prints usage to
// stdout, writes nothing to stderr and exits with 0.
TEST(CliHelp, UsageOnStdoutWithStatusZero)
{
  CliTestFolder folder;
  for (const char* flag : {"--help", "-h", "help"})
  {
    const CommandResult result = RunCli(folder, {flag});
    EXPECT_EQ(result.status, 0) << flag;
    EXPECT_NE(result.out.find("tavriklumeq render INPUT OUTPUT [options]"), std::string::npos) << flag;
    EXPECT_TRUE(result.err.empty()) << flag;
  }
}

}  // namespace
