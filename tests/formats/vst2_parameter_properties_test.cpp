// effGetParameterProperties for every parameter: on/off parameters are
// switches, whole-number ones give their integer range and step, every label
// is the name with the unit, and continuous ones claim nothing more.
#include <cstring>
#include <string>

#include "tests/formats/vst2_test_support.h"

namespace {

using tl_test::Vst2Instance;
using namespace vst2;

constexpr int32_t kInteger = kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep;

struct Row
{
  int index;
  const char* label;
  int32_t flags;
  int32_t min, max, step;
};

const Row kRows[] = {
    {0, "Average num bins", kInteger, 2, 50, 1},
    {1, "Lower limit (Hz)", 0, 0, 0, 0},
    {2, "Upper limit (Hz)", 0, 0, 0, 0},
    {3, "Number of filters", kInteger, 5, 50, 1},
    {4, "Filters Q", 0, 0, 0, 0},
    {5, "Attack (ms)", 0, 0, 0, 0},
    {6, "Release (ms)", 0, 0, 0, 0},
    {7, "Gain Reduction (%)", 0, 0, 0, 0},
    {8, "Pre Eq Band 1 Bypass", kVstParameterIsSwitch, 0, 0, 0},
    {9, "Pre Eq Band 1 Gain (dB)", 0, 0, 0, 0},
    {10, "Pre Eq Band 1 Freq (Hz)", 0, 0, 0, 0},
    {11, "Pre Eq Band 1 Q", 0, 0, 0, 0},
    {12, "Pre Eq Band 2 Bypass", kVstParameterIsSwitch, 0, 0, 0},
    {13, "Pre Eq Band 2 Gain (dB)", 0, 0, 0, 0},
    {14, "Pre Eq Band 2 Freq (Hz)", 0, 0, 0, 0},
    {15, "Pre Eq Band 2 Q", 0, 0, 0, 0},
    {16, "Pre Eq Band 3 Bypass", kVstParameterIsSwitch, 0, 0, 0},
    {17, "Pre Eq Band 3 Gain (dB)", 0, 0, 0, 0},
    {18, "Pre Eq Band 3 Freq (Hz)", 0, 0, 0, 0},
    {19, "Pre Eq Band 3 Q", 0, 0, 0, 0},
    {20, "Pre Eq Band 4 Bypass", kVstParameterIsSwitch, 0, 0, 0},
    {21, "Pre Eq Band 4 Gain (dB)", 0, 0, 0, 0},
    {22, "Pre Eq Band 4 Freq (Hz)", 0, 0, 0, 0},
    {23, "Pre Eq Band 4 Q", 0, 0, 0, 0},
    {24, "Bypass", kVstParameterIsSwitch, 0, 0, 0},
    {25, "Delta", kVstParameterIsSwitch, 0, 0, 0},
};

class Vst2ParameterPropertiesTest : public tl_test::Vst2ModuleTest
{
protected:
  // What the host reads into a record it filled with garbage first.
  static intptr_t Properties(Vst2Instance& instance, int index, VstParameterProperties& props)
  {
    std::memset(&props, 0xA5, sizeof props);
    return instance.Dispatch(effGetParameterProperties, index, 0, &props);
  }
};

TEST_F(Vst2ParameterPropertiesTest, EveryParameterAsItIs)
{
  auto instance = OpenInstance();
  for (const Row& row : kRows)
  {
    SCOPED_TRACE(row.index);
    VstParameterProperties props{};
    ASSERT_EQ(Properties(*instance, row.index, props), 1);
    EXPECT_EQ(std::string(props.label), row.label);
    EXPECT_EQ(props.flags, row.flags);
    if (row.flags & kVstParameterUsesIntegerMinMax)
    {
      EXPECT_EQ(props.minInteger, row.min);
      EXPECT_EQ(props.maxInteger, row.max);
    }
    if (row.flags & kVstParameterUsesIntStep)
    {
      EXPECT_EQ(props.stepInteger, row.step);
      EXPECT_EQ(props.largeStepInteger, row.step);
    }
    // Fields no flag claims are zero, the short label and the category included.
    VstParameterProperties zero{};
    EXPECT_EQ(props.stepFloat, 0.0f);
    EXPECT_EQ(props.shortLabel[0], '\0');
    EXPECT_EQ(props.category, 0);
    EXPECT_EQ(std::memcmp(props.future, zero.future, sizeof zero.future), 0);
  }
}

TEST_F(Vst2ParameterPropertiesTest, UnknownParametersAndNoRecordAreNotAnswered)
{
  auto instance = OpenInstance();
  VstParameterProperties props{};
  EXPECT_EQ(Properties(*instance, 26, props), 0);
  EXPECT_EQ(Properties(*instance, -1, props), 0);
  EXPECT_EQ(instance->Dispatch(effGetParameterProperties, 0, 0, nullptr), 0);
}

// Ardour sets its control's range from the integer range and then passes the
// control's values (2 .. 50) to setParameter, where 0 .. 1 is meant.
TEST_F(Vst2ParameterPropertiesTest, ArdourGetsNoIntegerRangeAndTheSwitchesStill)
{
  auto instance = tl_test::Vst2Instance::Open(*sModule, "VSTPluginMain", "Ardour");
  ASSERT_TRUE(instance);
  VstParameterProperties props{};
  for (const Row& row : kRows)
  {
    ASSERT_EQ(Properties(*instance, row.index, props), 1);
    EXPECT_EQ(props.flags, row.flags == kInteger ? 0 : row.flags) << row.index;
    EXPECT_EQ(std::string(props.label), row.label);
  }
}

}  // namespace
