#include <string>
#include <vector>

#include "plugin_test_support.h"

namespace {

const char* const kSlotNames[] = {"Empty",
                                  "Fix the kick",
                                  "Better bass",
                                  "Snare opener",
                                  "Vocals focus",
                                  "Tom de-boxer",
                                  "Piano sweetener",
                                  "Wideband fixer",
                                  "Floor tom cleanup",
                                  "Overhead improve",
                                  "Room for improvement",
                                  "Acoustic guitar lovers",
                                  "Heavy guitar in the mix",
                                  "Master sweetener"};

class FactoryPresetsTest : public OpenedPluginTest
{
protected:
  double Value(int idx) { return mHost->GetParameterValue(idx); }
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
    EXPECT_EQ(chunk.Size(), 208) << i;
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
    Plug().GetPreset(c.slot)->mChunk.Get(&stored, 8 * c.idx);
    EXPECT_EQ(stored, c.value) << kSlotNames[c.slot] << " " << c.idx;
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
  EXPECT_EQ(engine.GetPreEqFreq(0), 50);  // whole hertz in the engine
  EXPECT_EQ(engine.GetPreEqFreq(1), 200);
  EXPECT_DOUBLE_EQ(engine.GetPreEqGain(1), 12.0);
  EXPECT_DOUBLE_EQ(engine.GetPreEqQ(1), 3.0);

  ASSERT_TRUE(Plug().RestorePreset("Better bass"));
  EXPECT_EQ(Value(kPreEqBand2Freq), 999.997687);
  EXPECT_EQ(engine.GetPreEqFreq(1), 999);
}

TEST_F(FactoryPresetsTest, EveryRecallSwitchesBypassAndDeltaOff)
{
  for (int slot = 1; slot < 14; ++slot)
  {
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
  ASSERT_TRUE(mHost->SetProgram(0));
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(Value(i), Plug().GetParam(i)->GetDefault()) << i;
  EXPECT_EQ(Plug().GetEngine().GetNumFilters(), 20);
  EXPECT_FALSE(Plug().GetDelta());
}

TEST_F(FactoryPresetsTest, NamesMustMatchExactly)
{
  ASSERT_TRUE(Plug().RestorePreset(3));
  Change(kAttack, 777);
  for (const char* name : {"heavy guitar in the mix", "Heavy guitar in the mix ", "", "Fix the Kick", "empty"})
  {
    EXPECT_FALSE(Plug().RestorePreset(name)) << name;
    EXPECT_EQ(Plug().GetCurrentPresetIdx(), 3);
    EXPECT_EQ(Value(kAttack), 777);
  }
}

}  // namespace
