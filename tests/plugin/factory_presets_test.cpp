/*
 * Tests the fourteen factory preset slots: their names, the bytes stored in each slot, and what
 * recalling a slot by name or index does to the parameters and to the engine. Slot 0 holds the
 * default serialized state. Slots 1 to 13 hold a plain list of 26 doubles, one per parameter at
 * byte 8 × index, which kPresetTable spells out. The recall tests check that parameters get the
 * stored values exactly while the engine gets whole-number forms, that bypass and delta are
 * switched off, and that a failed name changes nothing.
 */
#include <iterator>
#include <string>
#include <vector>

#include "plugin_test_support.h"
#include "tests/support/factory_preset_names.h"

namespace {

const auto& kSlotNames = tl_test::kFactoryPresetNames;

class FactoryPresetsTest : public OpenedPluginTest
{
protected:
  double Value(int idx) { return mHost->GetParameterValue(idx); }
  // Sets the value and then calls OnParamChange as if from the UI, so the plug-in reacts as it
  // would to an edit.
  void Change(int idx, double value)
  {
    Plug().GetParam(idx)->Set(value);
    Plug().OnParamChange(idx, iplug::kUI, -1);
  }
};

TEST_F(FactoryPresetsTest, SlotsAreNamedInOrder)
{
  ASSERT_EQ(Plug().NPresets(), 14);
  for (int i = 0; i < 14; ++i)
  {
    EXPECT_STREQ(Plug().GetPresetName(i), kSlotNames[i]);
    EXPECT_TRUE(Plug().GetPreset(i)->mInitialized);
  }
}

TEST_F(FactoryPresetsTest, EmptyHoldsTheDefaultStateAndTheOthersPlainLists)
{
  iplug::IByteChunk defaults;
  Plug().SerializeState(defaults);
  EXPECT_TRUE(Plug().GetPreset(0)->mChunk.IsEqual(defaults));
  for (int i = 1; i < 14; ++i)
  {
    const iplug::IByteChunk& chunk = Plug().GetPreset(i)->mChunk;
    // 26 doubles × 8 bytes = 208.
    EXPECT_EQ(chunk.Size(), 208) << i;
    // Only the first four bytes are read. The -1 start value would show if Get wrote nothing.
    int32_t low = -1;
    chunk.Get(&low, 0);
    EXPECT_EQ(low, 0) << "a whole first value reads as an empty text";
  }
}

TEST_F(FactoryPresetsTest, StoredValuesAreExact)
{
  const struct
  {
    int slot, idx;
    double value;
  } cases[] = {
    {1, kPreEqBand1Freq, 50.000114},   {1, kPreEqBand2Freq, 200.120226},  {1, kPreEqBand4Freq, 5999.996481},
    {2, kPreEqBand1Freq, 400.000925},  {2, kPreEqBand2Freq, 999.997687},  {2, kPreEqBand3Freq, 3000.005118},
    {3, kPreEqBand1Gain, 9},           {4, kPreEqBand4Gain, 15.181395},   {4, kPreEqBand4Freq, 5775.818374},
    {5, kPreEqBand1Gain, -12.502326},  {5, kPreEqBand1Freq, 149.514804},  {6, kPreEqBand1Gain, 6.148837},
    {7, kNumFilters, 50},              {8, kPreEqBand2Freq, 250},         {9, kPreEqBand4Q, 0.7025},
    {10, kPreEqBand4Freq, 4000},       {11, kPreEqBand1Freq, 392.457165}, {11, kFiltersQ, 12},
    {12, kPreEqBand1Gain, -2.827907},  {12, kPreEqBand3Gain, 8.037209},   {12, kLowerLimit, 80},
    {13, kRelease, 2400},              {13, kAttack, 300},                {2, kPreEqBand1Q, 0.999999},
  };
  for (const auto& c : cases)
  {
    double stored = 0.0;
    // Each parameter's double sits at byte 8 × idx of the chunk.
    Plug().GetPreset(c.slot)->mChunk.Get(&stored, 8 * c.idx);
    // The doubles are compared exactly, so the stored bits must equal the literal.
    EXPECT_EQ(stored, c.value) << kSlotNames[c.slot] << " " << c.idx;
  }
}

// The whole table, one row per parameter and one column per slot 1 to 13.
struct PresetRow
{
  // slots[0] is slot 1, hence the slot - 1 lookups below.
  int idx;
  double slots[13];
};

// clang-format off
const PresetRow kPresetTable[] = {
  {0, {5, 30, 5, 30, 5, 10, 30, 5, 20, 30, 5, 5, 10}},
  {1, {30, 30, 50, 100, 50, 50, 30, 50, 100, 30, 50, 80, 50}},
  {2, {4000, 4000, 10000, 8000, 10000, 4000, 15000, 10000, 10000, 10000, 10000, 5000, 15000}},
  {3, {10, 10, 10, 20, 10, 10, 50, 10, 10, 10, 30, 10, 50}},
  {4, {4, 6, 4, 8, 4, 10, 10, 4, 4, 4, 12, 4, 10}},
  {5, {10, 300, 10, 50, 10, 200, 100, 10, 100, 10, 10, 80, 300}},
  {6, {500, 600, 1000, 3000, 2000, 2000, 1000, 2000, 2000, 2000, 600, 2000, 2400}},
  {7, {50, 50, 50, 25, 50, 50, 25, 50, 50, 50, 30, 30, 30}},
  {8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  {9, {0, 0, 9, 0, -12.502326, 6.148837, 3, -6, 6, 9, 6, -2.827907, 0}},
  {10, {50.000114, 400.000925, 500, 400.000925, 149.514804, 70, 400.000925, 80, 400, 50, 392.457165, 150, 400.000925}},
  {11, {0.7, 0.999999, 0.999999, 1, 1, 0.7, 0.5, 0.999999, 0.7, 0.999999, 0.5, 0.999999, 0.999999}},
  {12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  {13, {12, 0, 0, 0, 11, 6, 0, 10, 0, 12, 0, 3, 0}},
  {14, {200.120226, 999.997687, 999.997687, 999.997687, 400, 400, 999.997687, 250, 999.997687, 300, 999.997687, 300, 999.997687}},
  {15, {3, 0.999999, 0.999999, 0.999999, 0.7, 0.5, 0.999999, 0.7, 0.999999, 0.999999, 0.999999, 0.7, 0.999999}},
  {16, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  {17, {0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 6, 8.037209, 0}},
  {18, {3000, 3000.005118, 3000.005118, 3000.005118, 3000.005118, 3000.005118, 3000.005118, 3000.005118, 3000.005118, 3000.005118, 3000, 3000, 3000.005118}},
  {19, {0.999999, 0.999999, 0.999999, 0.999999, 0.999999, 0.999999, 0.5, 0.999999, 0.999999, 0.999999, 0.999999, 0.5, 0.999999}},
  {20, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  {21, {0, 0, 0, 15.181395, 0, 0, 3, 0, 8, 13, 6, 0, 0}},
  {22, {5999.996481, 5999.996481, 5999.996481, 5775.818374, 5999.996481, 5999.996481, 5999.996481, 5999.996481, 5000, 4000, 5999.996481, 5999.996481, 5999.996481}},
  {23, {0.999999, 0.999999, 0.999999, 0.5, 0.999999, 0.999999, 0.5, 0.999999, 0.7025, 0.5, 0.7, 0.999999, 0.999999}},
  {24, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  {25, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};
// clang-format on

TEST_F(FactoryPresetsTest, EveryStoredValueMatchesTheTable)
{
  // One row per parameter, in index order, so kPresetTable[idx] is the row of parameter idx.
  ASSERT_EQ(std::size(kPresetTable), static_cast<std::size_t>(kNumParams));
  for (const PresetRow& row : kPresetTable)
    for (int slot = 1; slot < 14; ++slot)
    {
      double stored = 0.0;
      // Get returns the offset just past the double it read, so 8 × (idx + 1) also confirms that
      // the read did not fall off the chunk.
      ASSERT_EQ(Plug().GetPreset(slot)->mChunk.Get(&stored, 8 * row.idx), 8 * (row.idx + 1));
      EXPECT_EQ(stored, row.slots[slot - 1]) << kSlotNames[slot] << ": " << mHost->GetParameterName(row.idx);
    }
}

TEST_F(FactoryPresetsTest, EveryRecallGivesTheTableValuesUnsnapped)
{
  for (int slot = 1; slot < 14; ++slot)
  {
    // Recall by name must also set the current preset index to that slot.
    ASSERT_TRUE(Plug().RestorePreset(kSlotNames[slot])) << kSlotNames[slot];
    EXPECT_EQ(Plug().GetCurrentPresetIdx(), slot);
    for (const PresetRow& row : kPresetTable)
      EXPECT_EQ(Value(row.idx), row.slots[slot - 1]) << kSlotNames[slot] << ": " << mHost->GetParameterName(row.idx);
    // The engine receives the preset through the replay.
    const ResonanceSuppressor& engine = Plug().GetEngine();
    // The engine stores integers, so the table value is truncated to compare, as with 999.997687
    // below.
    EXPECT_EQ(engine.GetAveragingBins(), static_cast<int>(kPresetTable[kAverageBins].slots[slot - 1]));
    EXPECT_EQ(engine.GetNumFilters(), static_cast<int>(kPresetTable[kNumFilters].slots[slot - 1]));
    EXPECT_EQ(engine.GetRelease(), static_cast<int>(kPresetTable[kRelease].slots[slot - 1]));
    EXPECT_EQ(engine.GetPreEqFreq(3), static_cast<int>(kPresetTable[kPreEqBand4Freq].slots[slot - 1]));
    EXPECT_DOUBLE_EQ(engine.GetPreEqGain(0), kPresetTable[kPreEqBand1Gain].slots[slot - 1]);
  }
}

TEST_F(FactoryPresetsTest, FixTheKickRecallsItsValuesUnsnapped)
{
  ASSERT_TRUE(Plug().RestorePreset("Fix the kick"));
  EXPECT_EQ(Plug().GetCurrentPresetIdx(), 1);
  const double expected[kNumParams] = {5, 30, 4000, 10, 4, 10, 500, 50, 0, 0, 50.000114, 0.7, 0,
                                       12, 200.120226, 3, 0, 0, 3000, 0.999999, 0, 0, 5999.996481, 0.999999, 0, 0};
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(Value(i), expected[i]) << mHost->GetParameterName(i);

  const ResonanceSuppressor& engine = Plug().GetEngine();
  EXPECT_EQ(engine.GetAveragingBins(), 5);
  EXPECT_EQ(engine.GetNumFilters(), 10);
  EXPECT_DOUBLE_EQ(engine.GetFiltersQ(), 4.0);
  EXPECT_EQ(engine.GetAttack(), 10);
  EXPECT_EQ(engine.GetRelease(), 500);
  // 50.000114 reaches the engine as 50 and 200.120226 as 200.
  EXPECT_EQ(engine.GetPreEqFreq(0), 50);  // whole hertz in the engine
  EXPECT_EQ(engine.GetPreEqFreq(1), 200);
  EXPECT_DOUBLE_EQ(engine.GetPreEqGain(1), 12.0);
  EXPECT_DOUBLE_EQ(engine.GetPreEqQ(1), 3.0);

  ASSERT_TRUE(Plug().RestorePreset("Better bass"));
  EXPECT_EQ(Value(kPreEqBand2Freq), 999.997687);
  // Truncated, not rounded: 999.997687 gives 999, not 1000.
  EXPECT_EQ(engine.GetPreEqFreq(1), 999);
}

TEST_F(FactoryPresetsTest, EveryRecallSwitchesBypassAndDeltaOff)
{
  for (int slot = 1; slot < 14; ++slot)
  {
    // Both are switched on before each recall so that the switch-off is seen for every slot.
    Change(kBypass, 1);
    Change(kDelta, 1);
    ASSERT_TRUE(Plug().RestorePreset(slot)) << slot;
    EXPECT_EQ(Plug().GetCurrentPresetIdx(), slot);
    EXPECT_EQ(Value(kBypass), 0.0);
    EXPECT_EQ(Value(kDelta), 0.0);
    EXPECT_FALSE(Plug().GetDelta());
    // The plain list ends after 26 doubles; that is where reading stopped.
    EXPECT_EQ(Plug().UnserializeState(Plug().GetPreset(slot)->mChunk, 0), 208);
  }
}

TEST_F(FactoryPresetsTest, EmptyByIndexRestoresTheDefaults)
{
  ASSERT_TRUE(Plug().RestorePreset("Master sweetener"));
  Change(kDelta, 1);
  // Selecting program 0 through the host gives Empty, which restores every default, including 20
  // filters in the engine.
  ASSERT_TRUE(mHost->SetProgram(0));
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(Value(i), Plug().GetParam(i)->GetDefault()) << i;
  EXPECT_EQ(Plug().GetEngine().GetNumFilters(), 20);
  EXPECT_FALSE(Plug().GetDelta());
}

TEST_F(FactoryPresetsTest, NamesMustMatchExactly)
{
  // Recall by index. Attack is then changed so that any unwanted recall would show in its value.
  ASSERT_TRUE(Plug().RestorePreset(3));
  Change(kAttack, 777);
  // Case, a trailing space, an empty name and a lower-case "empty" all fail. After each one the
  // index stays 3 and attack stays 777.
  for (const char* name : {"heavy guitar in the mix", "Heavy guitar in the mix ", "", "Fix the Kick", "empty"})
  {
    EXPECT_FALSE(Plug().RestorePreset(name)) << name;
    EXPECT_EQ(Plug().GetCurrentPresetIdx(), 3);
    EXPECT_EQ(Value(kAttack), 777);
  }
}

}  // namespace
