/*
 * Checks the plug-in base class through TestPlug: identity taken from its config, host detection
 * from the product name, the order of parameter callbacks, and reading and writing the plain state
 * form of one eight-byte double per parameter. Each test builds a fresh plug, so its recorded
 * paramCalls start empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "framework/make_plug.h"
#include "test_plug.h"

using iplug::EParamSource;
using iplug::IByteChunk;

namespace {

// Builds a TestPlug whose only varied instance field is the host product name, which GetHost
// inspects.
std::unique_ptr<TestPlug> MakeTestPlug(const char* host = "Test Host")
{
  iplug::InstanceInfo info;
  info.mHostProductName = host;
  return iplug::MakePlug<TestPlug>(info);
}

// Appends each value as one double, so n values give 8n bytes, the layout UnserializeParams reads.
IByteChunk Doubles(std::initializer_list<double> values)
{
  IByteChunk chunk;
  for (double v : values)
    chunk.Put(&v);
  return chunk;
}

TEST(IPluginBaseTest, IdentityFromConfig)
{
  auto plug = MakeTestPlug();
  // The packed form keeps one byte per part, so 1.2.3 gives 0x00010203; the decimal form is
  // 1*10000 + 2*100 + 3 = 10203.
  EXPECT_EQ(plug->GetPluginVersion(false), 0x00010203);
  EXPECT_EQ(plug->GetPluginVersion(true), 10203);
  EXPECT_EQ(plug->GetPluginVersionStr(), "1.2.3");
  EXPECT_EQ(plug->GetUniqueID(), TestPlug::kUniqueID);
  // Minimum/maximum pairs are put in order.
  EXPECT_EQ(plug->GetConfig().plugMinWidth, 200);
  EXPECT_EQ(plug->GetConfig().plugMaxWidth, 800);
  EXPECT_EQ(plug->GetHostTrackName(), "");
}

TEST(IPluginBaseTest, GetHostRecognisesLogicInAnyCase)
{
  const struct
  {
    const char* product;
    int host;
  } cases[] = {{"Logic Pro X", 21}, {"LOGIC", 21}, {"MainStage logic", 21}, {"Reaper", 0}, {"", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(MakeTestPlug(c.product)->GetHost(), c.host) << c.product;
}

TEST(IPluginBaseTest, OnParamResetReplaysEveryParamThenUI)
{
  auto plug = MakeTestPlug();
  plug->OnParamReset(iplug::kPresetRecall);
  // Each parameter gets two calls in index order, first with the flag false and then true, so
  // seven parameters give 14 entries.
  ASSERT_EQ(plug->paramCalls.size(), 2u * TestPlug::kNumParams);
  for (int i = 0; i < TestPlug::kNumParams; ++i)
  {
    EXPECT_EQ(plug->paramCalls[2u * i], (TestPlug::ParamCall{i, iplug::kPresetRecall, false}));
    EXPECT_EQ(plug->paramCalls[2u * i + 1], (TestPlug::ParamCall{i, iplug::kPresetRecall, true}));
  }
}

TEST(IPluginBaseTest, UnserializeParamsReturnsWhereItStopped)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Start is a byte offset and the result is the offset after the last whole double read: start 4
  // over 16 bytes reads one double and stops at 12, start 8 over 64 bytes reads only seven doubles
  // and ends at 64, a negative start comes back as -1, and non-finite values still advance the
  // position, three of them to 24.
  const struct
  {
    const char* what;
    IByteChunk chunk;
    int start;
    int expectedPos;
  } cases[] = {
    {"all seven", Doubles({1, 2, 3, 4, 5, 6, 7}), 0, 56},
    {"two whole values", Doubles({1, 2}), 0, 16},
    {"a partial double is not read", Doubles({1, 2}), 4, 12},
    {"more bytes than params", Doubles({1, 2, 3, 4, 5, 6, 7, 8}), 8, 64},
    {"empty", IByteChunk(), 0, 0},
    {"negative start", Doubles({1}), -1, -1},
    {"not finite", Doubles({nan, inf, -inf}), 0, 24},
  };
  for (const auto& c : cases)
  {
    auto plug = MakeTestPlug();
    EXPECT_EQ(plug->UnserializeParams(c.chunk, c.start), c.expectedPos) << c.what;
    // The kPresetRecall pass runs whatever was read.
    EXPECT_EQ(plug->paramCalls.size(), 2u * TestPlug::kNumParams) << c.what;
  }
}

TEST(IPluginBaseTest, UnserializeParamsSetsValuesAndSkipsNonFinite)
{
  auto plug = MakeTestPlug();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Gain takes 6, NaN leaves Lower limit at 50, 7.6 snaps to 8 on the stepped Bins, infinity
  // leaves Switch at 0, and 2000 is clamped to Attack's maximum of 1000.
  plug->UnserializeParams(Doubles({6.0, nan, 7.6, std::numeric_limits<double>::infinity(), 2000.0}), 0);
  EXPECT_EQ(plug->GetParam(TestPlug::kGain)->Value(), 6.0);
  EXPECT_EQ(plug->GetParam(TestPlug::kLowerLimit)->Value(), 50.0);  // unchanged
  EXPECT_EQ(plug->GetParam(TestPlug::kBins)->Value(), 8.0);         // stepped
  EXPECT_EQ(plug->GetParam(TestPlug::kSwitch)->Value(), 0.0);       // unchanged
  EXPECT_EQ(plug->GetParam(TestPlug::kAttack)->Value(), 1000.0);    // clamped
}

TEST(IPluginBaseTest, PlainFormRoundTripAndDefaults)
{
  auto plug = MakeTestPlug();
  plug->GetParam(TestPlug::kQ)->Set(3.3);
  plug->GetParam(TestPlug::kSwitch)->Set(1.0);
  IByteChunk chunk;
  EXPECT_TRUE(plug->SerializeState(chunk));
  // Seven parameters at 8 bytes each give 56 bytes.
  EXPECT_EQ(chunk.Size(), 8 * TestPlug::kNumParams);

  // Resets Q to its default 8 without any callback, unlike a preset recall.
  plug->DefaultParamValues();
  EXPECT_EQ(plug->GetParam(TestPlug::kQ)->Value(), 8.0);
  EXPECT_TRUE(plug->paramCalls.empty());  // values only

  // Reading from offset 0 returns the chunk size, so every byte was consumed.
  EXPECT_EQ(plug->UnserializeState(chunk, 0), chunk.Size());
  EXPECT_EQ(plug->GetParam(TestPlug::kQ)->Value(), 3.3);
  EXPECT_EQ(plug->GetParam(TestPlug::kSwitch)->Value(), 1.0);
}

}  // namespace
