// render on an INPUT cut short or holding samples that are not numbers: what is
// there is rendered, a warning says what was wrong, and the status stays 0.
#include <gtest/gtest.h>

#include <limits>

#include "cli_test_support.h"

namespace {

using tlcli::AudioData;
using tlcli::ReadWholeFile;

constexpr int kRate = 44100;
constexpr int64_t kFrames = 66150;  // WriteTestAudio's 1.5 s
constexpr int kBlock = 512;         // the render's default block size

struct CutCase
{
  const char* name;
  int format;
  int channels;
  int frameBytes;
};

void PrintTo(const CutCase& cut, std::ostream* os) { *os << cut.name; }

class CliCutInput : public ::testing::TestWithParam<CutCase>
{
protected:
  CommandResult Render(const std::string& input, const std::string& output)
  {
    return RunCli(folder, {"render", folder.File(input), folder.File(output), "-q"});
  }

  CliTestFolder folder;
};

TEST_P(CliCutInput, RendersWhatIsThereAndSaysHowMuch)
{
  const CutCase& cut = GetParam();
  const std::string extension = (cut.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF ? ".aiff" : ".wav";
  WriteTestAudio(folder.File("whole" + extension), cut.channels, cut.format, kRate);
  const std::string whole = ReadText(folder.File("whole" + extension));

  // The samples come last in these files: dropping k frames and one more
  // byte leaves kFrames - k - 1 whole frames, the last one broken off.
  constexpr int64_t k = 20000;
  const int64_t kept = kFrames - k - 1;
  WriteBytes(folder.File("cut" + extension), whole.substr(0, whole.size() - static_cast<std::size_t>(k * cut.frameBytes) - 1));

  const CommandResult complete = Render("whole" + extension, "whole-out.wav");
  ASSERT_EQ(complete.status, 0) << complete.err;
  EXPECT_EQ(complete.err, "") << "a complete file gives no warning";

  const CommandResult result = Render("cut" + extension, "cut-out.wav");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("input ended after " + std::to_string(kept) + " of " + std::to_string(kFrames) + " frames"),
            std::string::npos)
    << result.err;
  EXPECT_EQ(result.out, "");

  const AudioData wholeOut = ReadWholeFile(folder.File("whole-out.wav"));
  const AudioData cutOut = ReadWholeFile(folder.File("cut-out.wav"));
  ASSERT_EQ(cutOut.Frames(), kept);
  // The blocks before the last one saw the same samples as in the complete file.
  const auto same = static_cast<std::ptrdiff_t>(kept / kBlock * kBlock);
  for (std::size_t c = 0; c < cutOut.channels.size(); ++c)
    EXPECT_TRUE(std::equal(cutOut.channels[c].begin(), cutOut.channels[c].begin() + same,
                           wholeOut.channels[c].begin()))
      << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P(
  Formats, CliCutInput,
  ::testing::Values(CutCase{"StereoWav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4},
                    CutCase{"MonoWavFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 4},
                    CutCase{"StereoAiff24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 6}),
  [](const ::testing::TestParamInfo<CutCase>& row) { return std::string(row.param.name); });

// A streaming writer leaves the data size at its all-ones "unknown" value.
TEST(CliInputHeader, UnknownDataSizePromisesNothing)
{
  CliTestFolder folder;
  WriteTestAudio(folder.File("in.wav"), 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate);
  std::string bytes = ReadText(folder.File("in.wav"));
  const auto data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  bytes.replace(data + 4, 4, std::string(4, '\xFF'));
  WriteBytes(folder.File("streamed.wav"), bytes);

  const CommandResult result = RunCli(folder, {"render", folder.File("streamed.wav"), folder.File("out.wav"), "-q"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadWholeFile(folder.File("out.wav")).Frames(), kFrames);
}

TEST(CliInputSamples, NonFiniteSamplesAreCountedInAWarning)
{
  CliTestFolder folder;
  AudioData audio = MakeTestAudio(2, kRate, 1.5, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  audio.channels[0][100] = std::numeric_limits<double>::quiet_NaN();
  audio.channels[1][100] = std::numeric_limits<double>::infinity();
  audio.channels[1][40000] = -std::numeric_limits<double>::infinity();
  audio.channels[0][66149] = std::numeric_limits<double>::quiet_NaN();
  tlcli::WriteWholeFile(folder.File("in.wav"), audio);

  const CommandResult result = RunCli(folder, {"render", folder.File("in.wav"), folder.File("out.wav"), "-q"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("input holds 4 samples that are not finite"), std::string::npos) << result.err;
  EXPECT_EQ(ReadWholeFile(folder.File("out.wav")).Frames(), kFrames);
}

}  // namespace
