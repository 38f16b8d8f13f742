/*
 * Checks that parameter values reach the ResonanceSuppressor engine. Opening the host replays
 * every parameter into the engine, replacing the engine's own start-up settings.
 * RoutingTest::Change stores a value and then calls OnParamChange, so a table of cases can read
 * each converted value back through the engine's getters. Host automation goes through the same
 * path. The Delta switch flips at 0.5, while Bypass and indices outside the list leave an
 * EngineSettings snapshot unchanged.
 */
#include "engine_settings.h"
#include "plugin_test_support.h"

namespace {

TEST_F(PluginTest, OpeningReplaysTheParametersIntoTheEngine)
{
  auto host = MakeHost();
  // The reference is taken before Open and read again after it, so it is the same engine object
  // that the start-up pass writes into.
  const ResonanceSuppressor& engine = PlugOf(*host).GetEngine();
  // Before the host's start-up pass the engine keeps its own settings.
  EXPECT_EQ(engine.GetAveragingBins(), 2);
  EXPECT_EQ(engine.GetNumFilters(), 10);
  EXPECT_DOUBLE_EQ(engine.GetFiltersQ(), 4.0);

  host->Open();
  // After Open the engine holds the parameters' defaults (10 bins, 20 filters, Q 8), not its own
  // start-up values checked above.
  EXPECT_EQ(engine.GetAveragingBins(), 10);
  EXPECT_EQ(engine.GetNumFilters(), 20);
  EXPECT_DOUBLE_EQ(engine.GetFiltersQ(), 8.0);
  EXPECT_EQ(engine.GetLowerLimit(), 50);
  EXPECT_EQ(engine.GetUpperLimit(), 10000);
  EXPECT_EQ(engine.GetAttack(), 100);
  EXPECT_EQ(engine.GetRelease(), 1000);
  EXPECT_DOUBLE_EQ(engine.GetGainReduction(), 0.5);
  const int freqs[] = {400, 1000, 3000, 6000};
  for (int b = 0; b < 4; ++b)
  {
    EXPECT_FALSE(engine.GetPreEqBypass(b));
    EXPECT_DOUBLE_EQ(engine.GetPreEqGain(b), 0.0);
    EXPECT_EQ(engine.GetPreEqFreq(b), freqs[b]);
    EXPECT_DOUBLE_EQ(engine.GetPreEqQ(b), 1.0);
  }
}

class RoutingTest : public OpenedPluginTest
{
protected:
  // Set alone only stores the value; the engine learns of it only through the OnParamChange call
  // that follows, as it would from the user interface.
  void Change(int idx, double value)
  {
    Plug().GetParam(idx)->Set(value);
    Plug().OnParamChange(idx, iplug::kUI, -1);
  }
  const ResonanceSuppressor& Engine() { return Plug().GetEngine(); }
};

TEST_F(RoutingTest, EachParameterReachesItsSetter)
{
  struct Case
  {
    int idx;
    double value;
    // A plain function pointer, so every lambda must be capture-free. The lambdas marked "->
    // double" turn int and bool getters into double so that all rows share one type.
    double (*read)(const ResonanceSuppressor&);
    double expected;
  };
  // Cases run in order on one plug-in, so later rows see earlier changes. Whole-number settings
  // are truncated, not rounded: 49.99 gives 49 and 10.9 gives 10. Gain Reduction is divided by
  // 100: 37.5 gives 0.375. Bypass is on only at 0.5 or above, so 0.4 gives 0.
  const Case cases[] = {
    {kAverageBins, 7, [](const ResonanceSuppressor& e) -> double { return e.GetAveragingBins(); }, 7},
    {kLowerLimit, 49.99, [](const ResonanceSuppressor& e) -> double { return e.GetLowerLimit(); }, 49},
    {kUpperLimit, 1234.56, [](const ResonanceSuppressor& e) -> double { return e.GetUpperLimit(); }, 1234},
    {kNumFilters, 33, [](const ResonanceSuppressor& e) -> double { return e.GetNumFilters(); }, 33},
    {kFiltersQ, 5.55, [](const ResonanceSuppressor& e) { return e.GetFiltersQ(); }, 5.55},
    {kAttack, 10.9, [](const ResonanceSuppressor& e) -> double { return e.GetAttack(); }, 10},
    {kRelease, 777.7, [](const ResonanceSuppressor& e) -> double { return e.GetRelease(); }, 777},
    {kGainReduction, 0, [](const ResonanceSuppressor& e) { return e.GetGainReduction(); }, 0.0},
    {kGainReduction, 50, [](const ResonanceSuppressor& e) { return e.GetGainReduction(); }, 0.5},
    {kGainReduction, 100, [](const ResonanceSuppressor& e) { return e.GetGainReduction(); }, 1.0},
    {kGainReduction, 37.5, [](const ResonanceSuppressor& e) { return e.GetGainReduction(); }, 0.375},
    {kPreEqBand3Bypass, 1, [](const ResonanceSuppressor& e) -> double { return e.GetPreEqBypass(2); }, 1},
    {kPreEqBand3Bypass, 0.4, [](const ResonanceSuppressor& e) -> double { return e.GetPreEqBypass(2); }, 0},
    {kPreEqBand1Freq, 50.000114, [](const ResonanceSuppressor& e) -> double { return e.GetPreEqFreq(0); }, 50},
    {kPreEqBand2Freq, 999.997687, [](const ResonanceSuppressor& e) -> double { return e.GetPreEqFreq(1); }, 999},
    {kPreEqBand4Gain, -6.5, [](const ResonanceSuppressor& e) { return e.GetPreEqGain(3); }, -6.5},
    {kPreEqBand2Q, 3.3, [](const ResonanceSuppressor& e) { return e.GetPreEqQ(1); }, 3.3},
    {kPreEqBand1Bypass, 1, [](const ResonanceSuppressor& e) -> double { return e.GetPreEqBypass(0); }, 1},
    {kPreEqBand4Q, 0.7, [](const ResonanceSuppressor& e) { return e.GetPreEqQ(3); }, 0.7},
  };
  for (const Case& c : cases)
  {
    Change(c.idx, c.value);
    EXPECT_DOUBLE_EQ(c.read(Engine()), c.expected) << Plug().GetParam(c.idx)->GetName() << " " << c.value;
  }
}

TEST_F(RoutingTest, HostAutomationTakesTheSamePath)
{
  mHost->SetParameterNormalized(kGainReduction, 0.25);
  // Normalised 0.25 on a 0 to 100 parameter is 25, which the engine stores as 0.25.
  EXPECT_DOUBLE_EQ(Engine().GetGainReduction(), 0.25);
  mHost->SetParameterNormalized(kLowerLimit, 0.5);  // 20 x 1000^0.5 = 632.46 Hz
  EXPECT_EQ(Engine().GetLowerLimit(), 632);
}

TEST_F(RoutingTest, DeltaFollowsItsSwitchAndBypassChangesNoSetting)
{
  const struct
  {
    double value;
    bool on;
  } cases[] = {{0.5, true}, {0.0, false}, {1.0, true}, {0.49, false}};
  for (const auto& c : cases)
  {
    Change(kDelta, c.value);
    EXPECT_EQ(Plug().GetDelta(), c.on) << c.value;
  }

  // The snapshot is taken after the Delta changes, so only the Bypass change is measured against
  // it.
  const EngineSettings before = EngineSettings::Of(Engine());
  Change(kBypass, 1.0);
  EXPECT_EQ(EngineSettings::Of(Engine()), before);
}

TEST_F(RoutingTest, IndicesOutsideTheListChangeNothing)
{
  Change(kDelta, 1.0);
  const EngineSettings before = EngineSettings::Of(Engine());
  // 26 and 27 lie just past the 26 parameters, and negative indices lie before the first.
  for (const int idx : {26, 27, 100, -1, -8})
    Plug().OnParamChange(idx, iplug::kHost, 0);
  EXPECT_EQ(EngineSettings::Of(Engine()), before);
  // Delta was set on before the loop, so a bad index that reset it would show here.
  EXPECT_TRUE(Plug().GetDelta());
}

}  // namespace
