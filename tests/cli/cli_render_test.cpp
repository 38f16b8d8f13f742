// render: lengths, formats, bypass and delta through the real command.
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using tlcli::AudioData;
using tlcli::ReadWholeFile;

// Each test gets a fresh CliTestFolder, so its outputs and the XDG_CONFIG_HOME it sets belong to
// that test alone.
class CliRender : public ::testing::Test
{
protected:
  // Always adds -q before the extra options, so these renders print nothing. Tests that need the
  // summary line call RunCli directly.
  CommandResult Render(const std::string& input, const std::string& output, std::vector<std::string> options = {})
  {
    std::vector<std::string> args{"render", input, output, "-q"};
    args.insert(args.end(), options.begin(), options.end());
    return RunCli(folder, args);
  }

  CliTestFolder folder;
};

// Compares rate, channel count and frame count, not format or samples. A failed ASSERT returns
// only from this helper, so Frames() is then not compared and the calling test goes on.
void ExpectSameShape(const AudioData& a, const AudioData& b)
{
  EXPECT_EQ(a.sampleRate, b.sampleRate);
  ASSERT_EQ(a.channels.size(), b.channels.size());
  EXPECT_EQ(a.Frames(), b.Frames());
}

TEST_F(CliRender, KeepsLengthRateChannelsAndSampleFormat)
{
  const std::string input = folder.File("in.wav");
  WriteTestAudio(input, 2);
  const CommandResult result = Render(input, folder.File("out.wav"));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.empty()) << "-q prints nothing: " << result.out;

  const AudioData dry = ReadWholeFile(input);
  const AudioData wet = ReadWholeFile(folder.File("out.wav"));
  ExpectSameShape(dry, wet);
  // The input is float WAV (WriteTestAudio's default), and the output keeps that float sample
  // format.
  EXPECT_EQ(wet.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  // Compares the whole sample vectors, so one changed sample is enough for this to pass.
  EXPECT_NE(dry.channels, wet.channels) << "the default settings change this signal";
}

TEST_F(CliRender, PrintsOneSummaryLineUnlessQuiet)
{
  const std::string input = folder.File("in.wav");
  WriteTestAudio(input, 2);
  // Not quiet here. The input is 1.5 s long by WriteTestAudio's default, hence "1.50 s".
  const CommandResult result = RunCli(folder, {"render", input, folder.File("out.wav")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("1.50 s"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("real time"), std::string::npos) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
  // RunCli sends stderr to a file, so it is never a terminal here.
  EXPECT_TRUE(result.err.empty()) << "no progress bar when stderr is not a terminal: " << result.err;
}

TEST_F(CliRender, BypassOutputEqualsInputSampleForSample)
{
  const std::string input = folder.File("in.wav");
  WriteTestAudio(input, 2);
  const CommandResult result = Render(input, folder.File("out.wav"), {"--set", "Bypass=on"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Exact equality, not a tolerance: bypass must leave every float sample untouched.
  EXPECT_EQ(ReadWholeFile(input).channels, ReadWholeFile(folder.File("out.wav")).channels);
}

TEST_F(CliRender, DeltaOutputIsProcessedMinusDry)
{
  const std::string input = folder.File("in.wav");
  WriteTestAudio(input, 2);
  // The default render is the reference. The delta render differs from it only by Delta=on.
  ASSERT_EQ(Render(input, folder.File("wet.wav")).status, 0);
  const CommandResult result = Render(input, folder.File("delta.wav"), {"--set", "Delta=on"});
  ASSERT_EQ(result.status, 0) << result.err;

  const AudioData dry = ReadWholeFile(input);
  const AudioData wet = ReadWholeFile(folder.File("wet.wav"));
  const AudioData delta = ReadWholeFile(folder.File("delta.wav"));
  ExpectSameShape(dry, delta);
  double largest = 0.0;
  for (std::size_t c = 0; c < dry.channels.size(); ++c)
    for (std::size_t i = 0; i < dry.channels[c].size(); ++i)
    {
      const double expected = wet.channels[c][i] - dry.channels[c][i];
      // The 1e-6 tolerance covers the rounding of a float WAV holding a difference of two rounded
      // values.
      ASSERT_NEAR(delta.channels[c][i], expected, 1e-6) << "channel " << c << " frame " << i;
      largest = std::max(largest, std::fabs(expected));
    }
  // Without this, a render that changed nothing would pass with an all-zero delta file.
  EXPECT_GT(largest, 1e-3) << "something was removed";
}

// Mono stays mono; 16-bit integer samples pass a bypass unchanged even into another container.
TEST_F(CliRender, MonoSixteenBitStaysMonoAndExactThroughFlac)
{
  const std::string input = folder.File("mono.wav");
  // Mono 16-bit PCM at 48000 Hz, unlike the 44100 Hz float default.
  WriteTestAudio(input, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000);
  ASSERT_EQ(Render(input, folder.File("mono.flac"), {"--set", "Bypass=on"}).status, 0);
  // The processed AIFF is checked for shape and sample format only; its samples are changed by
  // processing.
  const CommandResult result = Render(input, folder.File("processed.aiff"));
  ASSERT_EQ(result.status, 0) << result.err;

  const AudioData dry = ReadWholeFile(input);
  const AudioData flac = ReadWholeFile(folder.File("mono.flac"));
  const AudioData aiff = ReadWholeFile(folder.File("processed.aiff"));
  ExpectSameShape(dry, flac);
  ExpectSameShape(dry, aiff);
  EXPECT_EQ(flac.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  EXPECT_EQ(aiff.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
  EXPECT_EQ(dry.channels, flac.channels);
}

TEST_F(CliRender, FloatInputIntoFlacBecomesTwentyFourBit)
{
  const std::string input = folder.File("in.wav");
  WriteTestAudio(input, 2);
  const CommandResult result = Render(input, folder.File("out.flac"));
  ASSERT_EQ(result.status, 0) << result.err;
  // Float samples cannot stay float in FLAC; the output is written as 24-bit PCM.
  EXPECT_EQ(ReadWholeFile(folder.File("out.flac")).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
}

TEST_F(CliRender, ResultDoesNotDependOnTheOutputContainer)
{
  // The same processing whatever the extension: float WAV and float AIFF hold the same samples.
  const std::string input = folder.File("in.wav");
  WriteTestAudio(input, 2);
  ASSERT_EQ(Render(input, folder.File("a.wav")).status, 0);
  ASSERT_EQ(Render(input, folder.File("a.aif")).status, 0);
  // Both containers hold float samples, so the read-back vectors must match exactly.
  EXPECT_EQ(ReadWholeFile(folder.File("a.wav")).channels, ReadWholeFile(folder.File("a.aif")).channels);
}

}  // namespace
