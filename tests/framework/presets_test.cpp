/*
 * Exercises the preset slots of TestPlug: filling them in order with MakePreset, storing values as
 * plain doubles, and restoring by index or exact name. The fixture puts defaults in slot 0 and two
 * named presets in slots 1 and 2, leaves slot 3 empty, then clears paramCalls so each test sees
 * only its own callbacks. A failed restore leaves values, the current index and callbacks
 * untouched, while restoring an empty slot captures the current state instead.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/make_plug.h"
#include "test_plug.h"

using iplug::IByteChunk;

namespace {

class PresetsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    plug = iplug::MakePlug<TestPlug>(iplug::InstanceInfo{});
    plug->MakeDefaultPreset();
    // Gain, Lower limit, Bins (int), Switch (int), Attack, Amount, Q
    plug->MakePreset("Fix the kick", 6.5, 50.000114, 5, 1, 10.9, 25.0, 0.999999);
    plug->MakePreset("Better bass", -3.0, 30.0, 30, 0, 300.0, 50.0, 6.0);
    plug->paramCalls.clear();
  }

  // Current value of parameter idx, for terse checks.
  double Value(int idx) const { return plug->GetParam(idx)->Value(); }

  std::unique_ptr<TestPlug> plug;
};

TEST_F(PresetsTest, SlotsAreFilledInOrder)
{
  EXPECT_EQ(plug->NPresets(), TestPlug::kNumPresets);
  EXPECT_STREQ(plug->GetPresetName(0), "Empty");
  EXPECT_STREQ(plug->GetPresetName(1), "Fix the kick");
  EXPECT_STREQ(plug->GetPresetName(2), "Better bass");
  // Slot 3 lies past the last MakePreset, so it is unnamed and uninitialized; an index far out of
  // range also yields an empty name rather than failing.
  EXPECT_STREQ(plug->GetPresetName(3), "");
  EXPECT_FALSE(plug->GetPreset(3)->mInitialized);
  EXPECT_STREQ(plug->GetPresetName(99), "");
}

TEST_F(PresetsTest, MakePresetStoresThePlainForm)
{
  const IByteChunk& chunk = plug->GetPreset(1)->mChunk;
  ASSERT_EQ(chunk.Size(), 8 * TestPlug::kNumParams);
  double value = 0.0;
  // Each value sits at 8 times its parameter index.
  chunk.Get(&value, 8 * TestPlug::kLowerLimit);
  EXPECT_EQ(value, 50.000114);
  chunk.Get(&value, 8 * TestPlug::kBins);
  EXPECT_EQ(value, 5.0);
  // Stored as given; only a recall snaps or clamps.
  chunk.Get(&value, 8 * TestPlug::kAttack);
  EXPECT_EQ(value, 10.9);
  // Making it changed no current value.
  EXPECT_EQ(Value(TestPlug::kBins), 10.0);
}

TEST_F(PresetsTest, MakePresetCutsBoolAndIntValuesToWholeNumbers)
{
  // Gain, Lower limit, Bins (int), Switch (bool), Attack, Amount, Q
  plug->MakePreset("Fractions", -0.75, 123.9, 7.9, 0.9, 10.9, 33.3, 2.25);
  const IByteChunk& chunk = plug->GetPreset(3)->mChunk;
  // Bins 7.9 and Switch 0.9 are cut toward zero to 7 and 0; every other value is stored exactly.
  const double expected[TestPlug::kNumParams] = {-0.75, 123.9, 7.0, 0.0, 10.9, 33.3, 2.25};
  for (int i = 0; i < TestPlug::kNumParams; ++i)
  {
    double value = -1.0;
    chunk.Get(&value, 8 * i);
    EXPECT_EQ(value, expected[i]) << i;
  }
}

TEST_F(PresetsTest, ARestoreOfAListCutShortFailsAndChangesNothing)
{
  // Slot 1 becomes current with Bins 5, the state each failed restore below must keep.
  plug->RestorePreset(1);
  const IByteChunk whole = plug->SlotChunk(2);
  ASSERT_EQ(whole.Size(), 8 * TestPlug::kNumParams);
  // Sizes 0, 5, 8 and 55 all fall short of 56 bytes, whether mid-double or on a double boundary.
  for (const int size : {0, 5, 8, whole.Size() - 1})
  {
    SCOPED_TRACE(size);
    // SlotChunk gives writable access to the stored chunk, so the test can shorten it in place.
    plug->SlotChunk(2) = IByteChunk(whole.GetData(), size);
    plug->paramCalls.clear();
    EXPECT_FALSE(plug->RestorePreset(2));
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 1);
    EXPECT_EQ(Value(TestPlug::kBins), 5.0);
    EXPECT_TRUE(plug->paramCalls.empty());
  }
  // With all 56 bytes back the same restore succeeds, so the failures came from the length alone.
  plug->SlotChunk(2) = whole;
  EXPECT_TRUE(plug->RestorePreset(2));
  EXPECT_EQ(plug->GetCurrentPresetIdx(), 2);
  EXPECT_EQ(Value(TestPlug::kBins), 30.0);
}

TEST_F(PresetsTest, RestoreByNameIsExact)
{
  // Matching is case- and space-sensitive; empty and null names match nothing and cause no
  // callbacks.
  EXPECT_FALSE(plug->RestorePreset("fix the kick"));
  EXPECT_FALSE(plug->RestorePreset("Fix the kick "));
  EXPECT_FALSE(plug->RestorePreset(""));
  EXPECT_FALSE(plug->RestorePreset(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(plug->paramCalls.empty());
  EXPECT_EQ(plug->GetCurrentPresetIdx(), 0);

  EXPECT_TRUE(plug->RestorePreset("Better bass"));
  EXPECT_EQ(plug->GetCurrentPresetIdx(), 2);
  EXPECT_EQ(Value(TestPlug::kBins), 30.0);
  EXPECT_EQ(Value(TestPlug::kQ), 6.0);
  // A successful restore replays every parameter twice, tagged as a preset recall.
  EXPECT_EQ(plug->paramCalls.size(), 2u * TestPlug::kNumParams);
  EXPECT_EQ(plug->paramCalls.front().source, iplug::kPresetRecall);
}

TEST_F(PresetsTest, RestoreByIndex)
{
  EXPECT_TRUE(plug->RestorePreset(1));
  EXPECT_EQ(Value(TestPlug::kGain), 6.5);
  EXPECT_EQ(Value(TestPlug::kLowerLimit), 50.000114);
  EXPECT_EQ(Value(TestPlug::kSwitch), 1.0);
  EXPECT_EQ(Value(TestPlug::kAttack), 10.9);

  EXPECT_TRUE(plug->RestorePreset(0));
  EXPECT_EQ(Value(TestPlug::kGain), 0.0);
  EXPECT_EQ(Value(TestPlug::kSwitch), 0.0);
  EXPECT_EQ(plug->GetCurrentPresetIdx(), 0);

  // Both -1 and kNumPresets lie outside 0 to kNumPresets - 1 and are refused.
  EXPECT_FALSE(plug->RestorePreset(-1));
  EXPECT_FALSE(plug->RestorePreset(TestPlug::kNumPresets));
}

TEST_F(PresetsTest, RestoringAnEmptySlotFillsItWithTheCurrentState)
{
  plug->GetParam(TestPlug::kQ)->Set(2.0);
  // Slot 3 was never made, so restoring it stores the current values, Q 2 included, and names it
  // by its one-based number.
  EXPECT_TRUE(plug->RestorePreset(3));
  EXPECT_EQ(plug->GetCurrentPresetIdx(), 3);
  EXPECT_STREQ(plug->GetPresetName(3), "user preset 4");
  EXPECT_TRUE(plug->GetPreset(3)->mInitialized);

  plug->GetParam(TestPlug::kQ)->Set(5.0);
  // The slot now holds Q 2, so the later change to 5 is undone.
  EXPECT_TRUE(plug->RestorePreset(3));
  EXPECT_EQ(Value(TestPlug::kQ), 2.0);
}

TEST_F(PresetsTest, ModifyCurrentPreset)
{
  plug->RestorePreset(2);
  plug->GetParam(TestPlug::kAmount)->Set(75.0);
  // Overwrites the current slot 2 with the current values, Amount 75 included, and renames it.
  plug->ModifyCurrentPreset("Mine");
  EXPECT_STREQ(plug->GetPresetName(2), "Mine");
  plug->RestorePreset(0);
  plug->RestorePreset("Mine");
  EXPECT_EQ(Value(TestPlug::kAmount), 75.0);
  // With no argument the slot keeps its name.
  plug->ModifyCurrentPreset();
  EXPECT_STREQ(plug->GetPresetName(2), "Mine");
}

TEST_F(PresetsTest, NoFreeSlotMakesNothing)
{
  // Slot 3 is the last free one, so "Four" takes it and the next two calls find none.
  plug->MakePreset("Four", 0.0);
  plug->MakePreset("Five", 1.0);
  plug->MakeDefaultPreset("Six", 2);
  EXPECT_STREQ(plug->GetPresetName(3), "Four");
  // Missing values take the defaults.
  plug->RestorePreset(3);
  // Only Gain was given for "Four", so Q comes back at its default 8.
  EXPECT_EQ(Value(TestPlug::kQ), 8.0);
}

TEST_F(PresetsTest, LongNamesAreCutTo255Bytes)
{
  plug->ModifyCurrentPreset(std::string(300, 'x').c_str());
  // A 300-byte name keeps its first 255 bytes.
  EXPECT_EQ(std::string(plug->GetPresetName(0)).size(), 255u);
}

}  // namespace
