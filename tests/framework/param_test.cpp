/*
 * Tests IParam on its own. It checks how each Init kind sets type, label, step and range, and how
 * Set snaps and clamps. It also covers how values map to and from the 0 to 1 normalised range for
 * linear and exponential shapes, and how display text and the JSON description are made. The small
 * setup functions are shared by the table-driven tests, which use a fresh IParam for each row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "framework/param.h"

using iplug::IParam;

namespace {

// One row of the Set table: a setup, the value passed to Set, and the value expected afterwards.
struct SetCase
{
  const char* what;
  void (*init)(IParam&);
  double set;
  double expected;
};

void Bool(IParam& p) { p.InitBool("Switch", false); }
void Bins(IParam& p) { p.InitInt("Average num bins", 10, 2, 50); }
void Offset(IParam& p) { p.InitInt("Offset", 0, -10, 10); }
void Upper(IParam& p) { p.InitFrequency("Upper limit", 10000.0, 20.0, 20000.0, 1.0); }
void FiltersQ(IParam& p) { p.InitDouble("Filters Q", 8.0, 1.0, 12.0, 0.1); }
void Gain(IParam& p) { p.InitGain("Gain", 0.0, -18.0, 18.0, 0.5); }
void Attack(IParam& p) { p.InitMilliseconds("Attack", 100.0, 10.0, 1000.0); }

TEST(IParamTest, SetSnapsSteppedKindsThenClamps)
{
  // Bools switch at 0.5, and ints round half away from zero before clamping, so Bins' 1.4 becomes
  // 1 and then the minimum 2. Double kinds keep values that fall between steps.
  const SetCase cases[] = {
    {"bool below half is off", Bool, 0.4, 0.0},
    {"bool at half is on", Bool, 0.5, 1.0},
    {"int rounds half away from zero", Bins, 7.5, 8.0},
    {"int rounds down", Bins, 7.49, 7.0},
    {"negative int rounds half away from zero", Offset, -2.5, -3.0},
    {"negative int rounds to nearest", Offset, -2.49, -2.0},
    {"int clamps above", Bins, 80.0, 50.0},
    {"int clamps after rounding", Bins, 1.4, 2.0},
    {"frequency keeps values between steps", Upper, 1234.56, 1234.56},
    {"double clamps below", FiltersQ, 0.5, 1.0},
    {"gain is not snapped", Gain, -12.502326, -12.502326},
    {"milliseconds clamp", Attack, 5.0, 10.0},
    {"infinity clamps to max", Attack, std::numeric_limits<double>::infinity(), 1000.0},
  };
  for (const auto& c : cases)
  {
    IParam param;
    c.init(param);
    param.Set(c.set);
    EXPECT_DOUBLE_EQ(param.Value(), c.expected) << c.what;
  }
}

TEST(IParamTest, NaNLeavesValueUnchanged)
{
  IParam param;
  FiltersQ(param);
  // NaN through either setter is ignored, leaving the default 8.0.
  param.Set(std::nan(""));
  param.SetNormalized(std::nan(""));
  EXPECT_EQ(param.Value(), 8.0);
}

TEST(IParamTest, ExponentialShapeIsTwentyTimesThousandToTheN)
{
  IParam param;
  param.InitFrequency("Lower limit", 50.0, 20.0, 20000.0, 1.0);
  // 20 * 1000^0.5 = 632.455532, while 0 and 1 give the ends 20 and 20000.
  EXPECT_NEAR(param.FromNormalized(0.5), 632.455532, 1e-6);
  EXPECT_NEAR(param.FromNormalized(0.0), 20.0, 1e-9);
  EXPECT_NEAR(param.FromNormalized(1.0), 20000.0, 1e-9);
  // At the default of 50 this is log(50 / 20) / log(1000), about 0.1326.
  EXPECT_NEAR(param.GetNormalized(), std::log(2.5) / std::log(1000.0), 1e-12);
  EXPECT_EQ(param.GetDisplayType(), IParam::kDisplayLog);

  param.SetNormalized(0.5);
  EXPECT_NEAR(param.Value(), 632.455532, 1e-6);
  // Out-of-range normalised values are clipped.
  param.SetNormalized(1.5);
  EXPECT_DOUBLE_EQ(param.Value(), 20000.0);
  // ToNormalized clips as well: 1e9, above the maximum, gives 1, and 1.0, below the minimum, gives
  // 0.
  EXPECT_DOUBLE_EQ(param.ToNormalized(1e9), 1.0);
  EXPECT_DOUBLE_EQ(param.ToNormalized(1.0), 0.0);
}

TEST(IParamTest, ExponentialShapeWithMinAtOrBelowZeroStartsAtTinyFloor)
{
  IParam param;
  param.InitDouble("Level", 1.0, 0.0, 100.0, 0.1, "", 0, "", IParam::ShapeExp());
  // With a minimum of 0 the curve starts at the floor 1e-8, since an exponential curve cannot
  // start at zero.
  EXPECT_NEAR(param.FromNormalized(0.0), 1e-8, 1e-20);
  EXPECT_NEAR(param.FromNormalized(1.0), 100.0, 1e-9);
  // The value 0 itself lies below the floor and maps to the bottom.
  EXPECT_DOUBLE_EQ(param.ToNormalized(0.0), 0.0);
}

TEST(IParamTest, LinearNormalisedValues)
{
  struct Case
  {
    void (*init)(IParam&);
    double value;
    double normalized;
  } const cases[] = {
    {Bins, 10.0, 8.0 / 48.0},   {FiltersQ, 8.0, 7.0 / 11.0}, {Attack, 100.0, 90.0 / 990.0},
    {Gain, 0.0, 0.5},           {Gain, -18.0, 0.0},          {Bool, 1.0, 1.0},
  };
  for (const auto& c : cases)
  {
    IParam param;
    c.init(param);
    // Linear kinds map (value - min) / (max - min): Bins 10 in 2..50 gives 8 / 48, and Attack 100
    // in 10..1000 gives 90 / 990.
    EXPECT_NEAR(param.ToNormalized(c.value), c.normalized, 1e-12) << param.GetName();
    EXPECT_NEAR(param.FromNormalized(c.normalized), c.value, 1e-9) << param.GetName();
  }
}

TEST(IParamTest, KindsSetTypeLabelFlagsAndStep)
{
  struct Case
  {
    void (*init)(IParam&);
    IParam::EParamType type;
    const char* label;
    bool stepped;
    double step;
  } const cases[] = {
    {Bool, IParam::kTypeBool, "", true, 1.0},       {Bins, IParam::kTypeInt, "", true, 1.0},
    {Upper, IParam::kTypeDouble, "Hz", false, 1.0}, {Attack, IParam::kTypeDouble, "ms", false, 1.0},
    {Gain, IParam::kTypeDouble, "dB", false, 0.5},  {FiltersQ, IParam::kTypeDouble, "", false, 0.1},
  };
  for (const auto& c : cases)
  {
    IParam param;
    c.init(param);
    EXPECT_EQ(param.Type(), c.type) << param.GetName();
    EXPECT_STREQ(param.GetLabel(), c.label) << param.GetName();
    // Only bool and int report stepped; double kinds keep a step but are not stepped, which fits
    // Set leaving them unsnapped.
    EXPECT_EQ(param.GetStepped(), c.stepped) << param.GetName();
    EXPECT_EQ(param.GetStep(), c.step) << param.GetName();
  }
  IParam percent;
  percent.InitPercentage("Gain Reduction", 50.0, 0.0, 100.0);
  EXPECT_STREQ(percent.GetLabel(), "%");
  EXPECT_EQ(percent.GetStep(), 1.0);
}

TEST(IParamTest, MaxIsRaisedToMinPlusStep)
{
  IParam param;
  param.InitDouble("Narrow", 1.0, 1.0, 1.05, 0.1);
  // The range 1 to 1.05 is narrower than one step of 0.1, so the maximum is raised to 1 + 0.1.
  EXPECT_DOUBLE_EQ(param.GetMax(), 1.1);
}

TEST(IParamTest, DisplayDecimalsFollowTheStep)
{
  const struct
  {
    double step;
    int decimals;
  } cases[] = {{1.0, 0}, {0.1, 1}, {0.5, 1}, {0.25, 2}, {0.001, 3}, {1e-9, 6}, {2.0, 0}};
  for (const auto& c : cases)
  {
    IParam param;
    param.InitDouble("x", 0.0, 0.0, 10.0, c.step);
    // Decimals are those needed to show the step, capped at 6: 0.25 needs 2, 0.001 needs 3, 1e-9
    // stops at 6, and whole steps need none.
    EXPECT_EQ(param.GetDisplayPrecision(), c.decimals) << c.step;
  }
}

TEST(IParamTest, DisplayTexts)
{
  IParam sw;
  Bool(sw);
  std::string text;
  sw.GetDisplayText(text);
  EXPECT_EQ(text, "off");
  sw.Set(1.0);
  sw.GetDisplayText(text);
  EXPECT_EQ(text, "on");

  IParam q;
  FiltersQ(q);
  // Set stores 4.26 unsnapped, and only the text is rounded.
  q.Set(4.26);
  q.GetDisplayText(text);
  EXPECT_EQ(text, "4.3");  // one decimal for a step of 0.1

  IParam bins;
  Bins(bins);
  bins.GetDisplayText(text);
  EXPECT_EQ(text, "10");
}

TEST(IParamTest, JSONDescriptionExactText)
{
  IParam lower;
  lower.InitFrequency("Lower limit", 50.0, 20.0, 20000.0, 1.0, IParam::kFlagMeta);
  std::string json;
  lower.GetJSON(json, 1);
  // Numbers are printed with six decimals, and the meta flag passed to InitFrequency does not
  // appear in the text. A frequency gets displayType 1, while the bool below gets 0.
  EXPECT_EQ(json,
            R"({"id":1, "name":"Lower limit", "type":"float", "min":20.000000, "max":20000.000000, )"
            R"("default":50.000000, "step":1.000000, "rate":"control","displayType":1,"label":"Hz"})");

  IParam bypass;
  bypass.InitBool("Bypass", false);
  json.clear();
  bypass.GetJSON(json, 24);
  EXPECT_EQ(json,
            R"({"id":24, "name":"Bypass", "type":"bool", "min":0.000000, "max":1.000000, )"
            R"("default":0.000000, "step":1.000000, "rate":"control","displayType":0,"label":""})");

  IParam gain;
  gain.InitGain("Pre Eq Band 1 Gain", 0.0, -18.0, 18.0, 0.5);
  json.clear();
  gain.GetJSON(json, 9);
  EXPECT_NE(json.find(R"("min":-18.000000, )"), std::string::npos);
  EXPECT_NE(json.find(R"("step":0.500000, )"), std::string::npos);
  EXPECT_NE(json.find(R"("type":"float", )"), std::string::npos);
}

TEST(IParamTest, JSONDescriptionEscapesNames)
{
  IParam odd;
  odd.InitDouble("Say \"hi\"\\\n", 0.0, 0.0, 1.0, 0.1);
  std::string json;
  odd.GetJSON(json, 0);
  // The quotes, backslash and newline in the name are written as JSON escapes.
  EXPECT_NE(json.find(R"("name":"Say \"hi\"\\\n", )"), std::string::npos) << json;
}

}  // namespace
