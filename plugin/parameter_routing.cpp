// Every parameter change reaches the engine (or the Delta flag) here, from
// whichever thread delivered it. The engine setters only store atomics, so
// this never waits for the audio thread.
#include "engine/resonance_suppressor.h"
#include "plugin/tavrik_lumeq.h"

void TavrikLumeq::OnParamChange(int paramIdx, iplug::EParamSource /*source*/, int /*sampleOffset*/)
{
  const iplug::IParam* param = GetParam(paramIdx);
  if (!param || paramIdx >= kNumParams)
    return;
  const double value = param->Value();
  // Values are always inside their ranges, so the cuts toward zero fit an int.
  const int whole = static_cast<int>(value);

  switch (paramIdx)
  {
    case kAverageBins: mEngine->SetAveragingBins(whole); return;
    case kLowerLimit: mEngine->SetLowerLimit(whole); return;
    case kUpperLimit: mEngine->SetUpperLimit(whole); return;
    case kNumFilters: mEngine->SetNumFilters(whole); return;
    case kFiltersQ: mEngine->SetFiltersQ(value); return;
    case kAttack: mEngine->SetAttack(whole); return;
    case kRelease: mEngine->SetRelease(whole); return;
    case kGainReduction: mEngine->SetGainReduction(param->ToNormalized(value)); return;
    case kBypass: return;  // read by the audio callback
    case kDelta: mDelta.store(value >= 0.5, std::memory_order_relaxed); return;
    default: break;
  }

  // Pre-EQ bands: four parameters each, from kPreEqBand1Bypass on.
  const int band = (paramIdx - kPreEqBand1Bypass) / 4;
  switch ((paramIdx - kPreEqBand1Bypass) % 4)
  {
    case 0: mEngine->SetPreEqBypass(band, value >= 0.5); break;
    case 1: mEngine->SetPreEqGain(band, value); break;
    case 2: mEngine->SetPreEqFreq(band, value); break;
    default: mEngine->SetPreEqQ(band, value); break;
  }
}
