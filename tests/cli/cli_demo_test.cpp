// demo: the planted resonances come down, the rest stays where it was.
#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "formats/cli/demo_command.h"

namespace {

// At the defaults (50 % gain reduction of at most 18 dB) a resonance far above
// its neighbourhood is cut by up to 9 dB; the demo's resonances reliably lose 7.
constexpr double kMinResonanceCutDb = 6.0;
constexpr double kMaxBroadbandChangeDb = 1.5;

TEST(CliDemo, LowersEachPlantedResonanceAndLeavesTheBroadbandLevel)
{
  CliTestFolder folder;
  const std::string dir = folder.File("demo");
  const CommandResult result = RunCli(folder, {"demo", dir});
  ASSERT_EQ(result.status, 0) << result.err;

  const tlcli::AudioData dry = tlcli::ReadWholeFile(dir + "/dry.wav");
  const tlcli::AudioData processed = tlcli::ReadWholeFile(dir + "/processed.wav");
  const tlcli::AudioData delta = tlcli::ReadWholeFile(dir + "/delta.wav");
  EXPECT_EQ(dry.sampleRate, 48000);
  EXPECT_EQ(dry.channels.size(), 2u);
  EXPECT_NEAR(static_cast<double>(dry.Frames()) / dry.sampleRate, 10.0, 0.5);

  const tlcli::DemoReport report = tlcli::MeasureDemo(dry, processed);
  for (const auto& component : report.components)
  {
    EXPECT_LE(component.processedDb - component.dryDb, -kMinResonanceCutDb) << component.label;
    // The table prints each component's frequency.
    EXPECT_NE(result.out.find(std::to_string(static_cast<int>(component.frequency)) + " Hz"), std::string::npos)
      << result.out;
  }
  EXPECT_LT(std::fabs(report.broadbandProcessedDb - report.broadbandDryDb), kMaxBroadbandChangeDb);

  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < dry.channels[c].size(); i += 97)
      ASSERT_NEAR(delta.channels[c][i], processed.channels[c][i] - dry.channels[c][i], 1e-6) << i;
}

}  // namespace
