/*
 * Checks the plug-in's declared identity and parameters against fixed expectations: the config
 * record, what an instance reports, each parameter's declaration row by row, the normalised
 * defaults, and how setting a plain value rounds and clamps. ParamsTest builds a host it never
 * opens, so every check sees an instance straight after construction.
 */
#include <cmath>
#include <string>

#include "plugin_test_support.h"

namespace {

using iplug::IParam;

TEST(ConfigTest, RecordHoldsTheIdentityAndLimits)
{
  // The record comes from the static factory with no instance built; the next fixture checks what
  // an instance reports from it.
  const iplug::Config c = TavrikLumeq::MakeConfig();
  EXPECT_EQ(c.nParams, 26);
  EXPECT_EQ(c.nPresets, 14);
  EXPECT_EQ(c.channelIOStr, "1-1 2-2");
  EXPECT_EQ(c.pluginName, "TavrikLumeq");
  EXPECT_EQ(c.productName, "TavrikLumeq");
  EXPECT_EQ(c.mfrName, "Tavrik");
  // This packed version is what an instance later reports as 10100 and as "1.1.0".
  EXPECT_EQ(c.vendorVersion, 0x00010100);
  EXPECT_EQ(c.uniqueID, ('V' << 24) | ('e' << 16) | ('z' << 8) | 'I');
  // Together with the next check this requires the hex constant to equal the four-character code
  // built from those letters.
  EXPECT_EQ(c.mfrID, 0x5476526B);
  EXPECT_EQ(c.mfrID, ('T' << 24) | ('v' << 16) | ('R' << 8) | 'k');
  EXPECT_EQ(c.latency, 0);
  EXPECT_FALSE(c.plugDoesMidiIn);
  EXPECT_FALSE(c.plugDoesMidiOut);
  EXPECT_FALSE(c.plugDoesMPE);
  EXPECT_TRUE(c.plugDoesChunks);
  EXPECT_EQ(c.plugType, 0);
  EXPECT_TRUE(c.plugHasUI);
  EXPECT_EQ(c.plugWidth, 1080);
  EXPECT_EQ(c.plugHeight, 720);
  EXPECT_EQ(c.plugMinWidth, 360);
  EXPECT_EQ(c.plugMaxWidth, 3240);
  EXPECT_EQ(c.plugMinHeight, 240);
  EXPECT_EQ(c.plugMaxHeight, 2160);
  EXPECT_FALSE(c.plugHostResize);
  EXPECT_TRUE(c.bundleID.empty());
  EXPECT_TRUE(c.appGroupID.empty());
}

class ParamsTest : public PluginTest
{
protected:
  std::unique_ptr<iplug::HostInterface> mHost = MakeHost();
  // Hands back the parameter object itself, so tests can call Set with plain values rather than
  // normalised ones.
  const IParam& Param(int idx) { return *mHost->Plug().GetParam(idx); }
};

TEST_F(ParamsTest, InstanceReportsTheConfiguration)
{
  const TavrikLumeq& plug = PlugOf(*mHost);
  EXPECT_EQ(plug.NParams(), kNumParams);
  EXPECT_EQ(plug.NPresets(), 14);
  EXPECT_EQ(plug.GetPluginVersion(true), 10100);
  EXPECT_EQ(plug.GetPluginVersionStr(), "1.1.0");
  EXPECT_EQ(plug.MaxNChannels(iplug::kInput), 2);
  EXPECT_EQ(plug.MaxNChannels(iplug::kOutput), 2);
}

// One expected declaration; the rows run by index 0 to 25, one per parameter, matching the 26 the
// config declares.
struct ParamRow
{
  int idx;
  const char* name;
  IParam::EParamType type;
  IParam::EParamUnit unit;
  const char* label;
  double def, min, max, step;
  int flags;  // as declared; Bool and Int add the stepped flag
  IParam::EDisplayType display;
};

constexpr auto kBool = IParam::kTypeBool;
constexpr auto kInt = IParam::kTypeInt;
constexpr auto kDbl = IParam::kTypeDouble;
constexpr auto kLin = IParam::kDisplayLinear;
constexpr auto kLog = IParam::kDisplayLog;
constexpr int kStepped = IParam::kFlagStepped;

// Frequency rows use the log display, so their normalised positions follow the logarithm of value
// over minimum, as the defaults test traces.
const ParamRow kParamTable[] = {
  {0, "Average num bins", kInt, IParam::kUnitCustom, "", 10, 2, 50, 1, kStepped, kLin},
  {1, "Lower limit", kDbl, IParam::kUnitFrequency, "Hz", 50, 20, 20000, 1, 16, kLog},
  {2, "Upper limit", kDbl, IParam::kUnitFrequency, "Hz", 10000, 20, 20000, 1, 16, kLog},
  {3, "Number of filters", kInt, IParam::kUnitCustom, "", 20, 5, 50, 1, kStepped, kLin},
  {4, "Filters Q", kDbl, IParam::kUnitCustom, "", 8, 1, 12, 0.1, 0, kLin},
  {5, "Attack", kDbl, IParam::kUnitMilliseconds, "ms", 100, 10, 1000, 1, 0, kLin},
  {6, "Release", kDbl, IParam::kUnitMilliseconds, "ms", 1000, 100, 5000, 1, 0, kLin},
  {7, "Gain Reduction", kDbl, IParam::kUnitPercentage, "%", 50, 0, 100, 1, 0, kLin},
  {8, "Pre Eq Band 1 Bypass", kBool, IParam::kUnitCustom, "", 0, 0, 1, 1, kStepped, kLin},
  {9, "Pre Eq Band 1 Gain", kDbl, IParam::kUnitDB, "dB", 0, -18, 18, 0.5, 0, kLin},
  {10, "Pre Eq Band 1 Freq", kDbl, IParam::kUnitFrequency, "Hz", 400, 20, 20000, 0.1, 0, kLog},
  {11, "Pre Eq Band 1 Q", kDbl, IParam::kUnitCustom, "", 1, 0.5, 5, 0.1, 0, kLin},
  {12, "Pre Eq Band 2 Bypass", kBool, IParam::kUnitCustom, "", 0, 0, 1, 1, kStepped, kLin},
  {13, "Pre Eq Band 2 Gain", kDbl, IParam::kUnitDB, "dB", 0, -18, 18, 0.5, 0, kLin},
  {14, "Pre Eq Band 2 Freq", kDbl, IParam::kUnitFrequency, "Hz", 1000, 20, 20000, 0.1, 0, kLog},
  {15, "Pre Eq Band 2 Q", kDbl, IParam::kUnitCustom, "", 1, 0.5, 5, 0.1, 0, kLin},
  {16, "Pre Eq Band 3 Bypass", kBool, IParam::kUnitCustom, "", 0, 0, 1, 1, kStepped, kLin},
  {17, "Pre Eq Band 3 Gain", kDbl, IParam::kUnitDB, "dB", 0, -18, 18, 0.5, 0, kLin},
  {18, "Pre Eq Band 3 Freq", kDbl, IParam::kUnitFrequency, "Hz", 3000, 20, 20000, 0.1, 0, kLog},
  {19, "Pre Eq Band 3 Q", kDbl, IParam::kUnitCustom, "", 1, 0.5, 5, 0.1, 0, kLin},
  {20, "Pre Eq Band 4 Bypass", kBool, IParam::kUnitCustom, "", 0, 0, 1, 1, kStepped, kLin},
  {21, "Pre Eq Band 4 Gain", kDbl, IParam::kUnitDB, "dB", 0, -18, 18, 0.5, 0, kLin},
  {22, "Pre Eq Band 4 Freq", kDbl, IParam::kUnitFrequency, "Hz", 6000, 20, 20000, 0.1, 0, kLog},
  {23, "Pre Eq Band 4 Q", kDbl, IParam::kUnitCustom, "", 1, 0.5, 5, 0.1, 0, kLin},
  {24, "Bypass", kBool, IParam::kUnitCustom, "", 0, 0, 1, 1, kStepped, kLin},
  {25, "Delta", kBool, IParam::kUnitCustom, "", 0, 0, 1, 1, kStepped, kLin},
};

TEST_F(ParamsTest, EveryParameterIsDeclaredAsTheTableSays)
{
  for (const ParamRow& row : kParamTable)
  {
    SCOPED_TRACE(row.name);
    const IParam& p = Param(row.idx);
    EXPECT_STREQ(p.GetName(), row.name);
    EXPECT_EQ(p.Type(), row.type);
    EXPECT_EQ(p.Unit(), row.unit);
    EXPECT_STREQ(p.GetLabel(), row.label);
    EXPECT_STREQ(p.GetGroup(), "");
    EXPECT_DOUBLE_EQ(p.GetDefault(), row.def);
    // On the unopened instance each current value must still equal the declared default.
    EXPECT_DOUBLE_EQ(p.Value(), row.def);
    EXPECT_DOUBLE_EQ(p.GetMin(), row.min);
    EXPECT_DOUBLE_EQ(p.GetMax(), row.max);
    EXPECT_DOUBLE_EQ(p.GetStep(), row.step);
    EXPECT_EQ(p.GetFlags(), row.flags);
    EXPECT_EQ(p.GetDisplayType(), row.display);
    if (row.type == kBool)
    {
      std::string text;
      p.GetDisplayText(0.0, text);
      EXPECT_EQ(text, "off");
      p.GetDisplayText(1.0, text);
      EXPECT_EQ(text, "on");
    }
  }
}

TEST_F(ParamsTest, NormalisedDefaults)
{
  struct Case
  {
    int idx;
    double normalized;
  };
  // Linear rows normalise as (value - min) / (max - min), for example Attack (100 - 10) / 990; log
  // rows normalise as log(value / min) / log(max / min), for example Upper limit log(500) /
  // log(1000) ≈ 0.8997. The four-decimal entries are why the tolerance is 5e-5.
  const Case cases[] = {
    {kAverageBins, 8.0 / 48.0}, {kLowerLimit, 0.1326}, {kUpperLimit, 0.8997}, {kNumFilters, 1.0 / 3.0},
    {kFiltersQ, 7.0 / 11.0},    {kAttack, 90.0 / 990.0}, {kRelease, 900.0 / 4900.0}, {kGainReduction, 0.5},
    {kPreEqBand1Gain, 0.5},     {kPreEqBand2Gain, 0.5}, {kPreEqBand3Gain, 0.5},    {kPreEqBand4Gain, 0.5},
    {kPreEqBand1Freq, 0.4337},  {kPreEqBand2Freq, 0.5663}, {kPreEqBand3Freq, 0.7254}, {kPreEqBand4Freq, 0.8257},
    {kPreEqBand1Q, 1.0 / 9.0},  {kPreEqBand2Q, 1.0 / 9.0}, {kPreEqBand3Q, 1.0 / 9.0}, {kPreEqBand4Q, 1.0 / 9.0},
    {kPreEqBand1Bypass, 0.0},   {kPreEqBand2Bypass, 0.0}, {kPreEqBand3Bypass, 0.0}, {kPreEqBand4Bypass, 0.0},
    {kBypass, 0.0},             {kDelta, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(mHost->GetParameterNormalized(c.idx), c.normalized, 5e-5) << mHost->GetParameterName(c.idx);
  // Lower limit is also checked tightly against the log formula, log(50 / 20) / log(20000 / 20) =
  // log(2.5) / log(1000), since the table gives only four decimals.
  EXPECT_NEAR(std::log(2.5) / std::log(1000.0), mHost->GetParameterNormalized(kLowerLimit), 1e-12);
}

TEST_F(ParamsTest, SettingSnapsOnlyBoolAndIntThenClamps)
{
  struct Case
  {
    int idx;
    double set;
    double expected;
  };
  // Bool and Int values round to the nearest step, with halves going up: Bypass 0.4 gives 0, 0.5
  // gives 1, and Average num bins 7.5 gives 8. Double values keep off-step input such as 1234.56
  // or 10.9 unchanged. Every type then clamps to its range, so 60 filters become 50, Q 0.5 becomes
  // 1 and 150 % becomes 100.
  const Case cases[] = {
    {kBypass, 0.4, 0.0},         {kBypass, 0.5, 1.0},       {kPreEqBand2Bypass, 0.49, 0.0},
    {kDelta, 0.5, 1.0},          {kAverageBins, 7.5, 8.0},  {kNumFilters, 60.0, 50.0},
    {kUpperLimit, 1234.56, 1234.56}, {kLowerLimit, 12000.0, 12000.0},  // may lie above the upper limit
    {kFiltersQ, 0.5, 1.0},       {kPreEqBand1Freq, 50.000114, 50.000114}, {kPreEqBand1Gain, -12.502326, -12.502326},
    {kAttack, 10.9, 10.9},       {kGainReduction, 150.0, 100.0},
  };
  for (const Case& c : cases)
  {
    // Set takes the plain value on the parameter object, so the host's normalised path plays no
    // part.
    mHost->Plug().GetParam(c.idx)->Set(c.set);
    EXPECT_DOUBLE_EQ(mHost->GetParameterValue(c.idx), c.expected) << mHost->GetParameterName(c.idx) << " " << c.set;
  }
}

}  // namespace
