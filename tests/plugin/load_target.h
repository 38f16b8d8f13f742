// What the tests of host restores share: an instance's values, and an
// instance with settings of its own that a refused load must leave alone.
#pragma once

#include <memory>
#include <vector>

#include "engine_settings.h"
#include "plugin_test_support.h"

inline std::vector<double> Values(const iplug::HostInterface& host)
{
  std::vector<double> v;
  for (int i = 0; i < kNumParams; ++i)
    v.push_back(host.GetParameterValue(i));
  return v;
}

// Program 9 with two edits, host bypass off.
class LoadTarget
{
public:
  LoadTarget() : mHost(MakeHost())
  {
    mHost->Open();
    mHost->SetProgram(9);
    mHost->SetParameterNormalized(kGainReduction, 0.37);
    mHost->SetParameterNormalized(kPreEqBand3Bypass, 1.0);
    mValues = Values(*mHost);
    mEngine = EngineSettings::Of(PlugOf(*mHost).GetEngine());
    for (int i = 0; i < mHost->NPrograms(); ++i)
      mSlots.push_back(*mHost->Plug().GetPreset(i));
  }

  iplug::HostInterface& Host() { return *mHost; }

  // Values, engine, programs and host bypass as they were.
  void ExpectUnchanged() const
  {
    EXPECT_EQ(Values(*mHost), mValues);
    EXPECT_TRUE(EngineSettings::Of(PlugOf(*mHost).GetEngine()) == mEngine);
    EXPECT_FALSE(mHost->GetHostBypass());
    EXPECT_EQ(mHost->GetProgram(), 9);
    for (int i = 0; i < mHost->NPrograms(); ++i)
    {
      const iplug::IPreset& slot = *mHost->Plug().GetPreset(i);
      EXPECT_EQ(slot.mName, mSlots[static_cast<std::size_t>(i)].mName) << i;
      EXPECT_TRUE(slot.mChunk.IsEqual(mSlots[static_cast<std::size_t>(i)].mChunk)) << i;
    }
  }

private:
  std::unique_ptr<iplug::HostInterface> mHost;
  std::vector<double> mValues;
  EngineSettings mEngine;
  std::vector<iplug::IPreset> mSlots;
};
