// Configuration record, parameters and the life of the plug-in object.
#include "plugin/tavrik_lumeq.h"

#include "engine/resonance_suppressor.h"

using iplug::IParam;

// Builds a fresh record on each call, which the constructor hands to the IPlug base. nParams is
// kNumParams, so every EParams index that DeclareParams initializes has a slot. channelIOStr
// offers mono to mono and stereo to stereo only.
iplug::Config TavrikLumeq::MakeConfig()
{
  iplug::Config config;
  config.nParams = kNumParams;
  config.nPresets = kNumPresets;
  config.channelIOStr = "1-1 2-2";
  config.pluginName = "TavrikLumeq";
  config.productName = "TavrikLumeq";
  config.mfrName = "Tavrik";
  config.vendorVersion = 0x00010100;
  config.uniqueID = 0x56657A49;  // 'VezI'
  config.mfrID = 0x5476526B;     // 'TvRk'
  config.latency = 0;
  config.plugDoesMidiIn = false;
  config.plugDoesMidiOut = false;
  config.plugDoesMPE = false;
  config.plugDoesChunks = true;
  config.plugType = 0;
  config.plugHasUI = true;
  // The default is 1080 by 720. The minimum is a third of each side (360 by 240) and the maximum
  // is three times it (3240 by 2160).
  config.plugWidth = 1080;
  config.plugHeight = 720;
  config.plugMinWidth = 360;
  config.plugMaxWidth = 3240;
  config.plugMinHeight = 240;
  config.plugMaxHeight = 2160;
  config.plugHostResize = false;
  config.bundleID = "";
  config.appGroupID = "";
  return config;
}

// Parameters are declared first, so everything after works on named, ranged values.
// LoadPreferences also creates the settings folder when it is missing. The two dry buffers of 512
// samples match the 512 that mLastBlockSize starts at. The editor lambda captures this and is
// valid only while the object lives.
TavrikLumeq::TavrikLumeq(const iplug::InstanceInfo& info) : IPlug(info, MakeConfig())
{
  DeclareParams();
  mEditorInitFunc = [this]() { LoadEditorPage(); };
  mDarkMode = LoadPreferences();
  mEngine = std::make_unique<ResonanceSuppressor>();
  mEngine->SetFftSize(kFftSize);
  mDryBuffers.assign(2, std::vector<double>(512, 0.0));
  MakeFactoryPresets();
}

TavrikLumeq::~TavrikLumeq()
{
  // The engine goes first; the other members follow in reverse declaration order.
  mEngine.reset();
}

// These names are the keys ApplyStateEntries matches the JSON state by. Renaming a parameter makes
// older states skip its entry and keep the current value.
void TavrikLumeq::DeclareParams()
{
  // Bypass and Delta first; the order has no effect, each touches only itself.
  GetParam(kBypass)->InitBool("Bypass", false, "", 0, "", "off", "on");
  GetParam(kDelta)->InitBool("Delta", false, "", 0, "", "off", "on");

  // OnParamChange truncates whole-number and frequency values to int for the engine. Filters Q
  // keeps its double, and Gain Reduction arrives normalized by ToNormalized rather than in
  // percent.
  GetParam(kAverageBins)->InitInt("Average num bins", 10, 2, 50, "", 0, "");
  GetParam(kLowerLimit)->InitFrequency("Lower limit", 50.0, 20.0, 20000.0, 1.0, IParam::kFlagMeta, "");
  GetParam(kUpperLimit)->InitFrequency("Upper limit", 10000.0, 20.0, 20000.0, 1.0, IParam::kFlagMeta, "");
  GetParam(kNumFilters)->InitInt("Number of filters", 20, 5, 50, "", 0, "");
  GetParam(kFiltersQ)->InitDouble("Filters Q", 8.0, 1.0, 12.0, 0.1, "", 0, "", IParam::ShapeLinear(),
                                  IParam::kUnitCustom, nullptr);
  GetParam(kAttack)->InitMilliseconds("Attack", 100.0, 10.0, 1000.0, 0, "");
  GetParam(kRelease)->InitMilliseconds("Release", 1000.0, 100.0, 5000.0, 0, "");
  GetParam(kGainReduction)->InitPercentage("Gain Reduction", 50.0, 0.0, 100.0, 0, "");

  struct PreEqBand
  {
    const char* bypass;
    const char* gain;
    const char* freq;
    const char* q;
    double defaultFreq;
  };
  static constexpr PreEqBand kBands[] = {
    {"Pre Eq Band 1 Bypass", "Pre Eq Band 1 Gain", "Pre Eq Band 1 Freq", "Pre Eq Band 1 Q", 400.0},
    {"Pre Eq Band 2 Bypass", "Pre Eq Band 2 Gain", "Pre Eq Band 2 Freq", "Pre Eq Band 2 Q", 1000.0},
    {"Pre Eq Band 3 Bypass", "Pre Eq Band 3 Gain", "Pre Eq Band 3 Freq", "Pre Eq Band 3 Q", 3000.0},
    {"Pre Eq Band 4 Bypass", "Pre Eq Band 4 Gain", "Pre Eq Band 4 Freq", "Pre Eq Band 4 Q", 6000.0},
  };
  // Each band takes four consecutive indices in the order bypass, gain, freq, Q, which is the
  // order OnParamChange decodes with % 4. For n = 2, first is 8 + 8 = 16, which is
  // kPreEqBand3Bypass.
  for (int n = 0; n < 4; ++n)
  {
    const PreEqBand& band = kBands[n];
    const int first = kPreEqBand1Bypass + 4 * n;
    GetParam(first)->InitBool(band.bypass, false, "", 0, "", "off", "on");
    GetParam(first + 1)->InitGain(band.gain, 0.0, -18.0, 18.0, 0.5, 0, "");
    GetParam(first + 2)->InitFrequency(band.freq, band.defaultFreq, 20.0, 20000.0, 0.1, 0, "");
    GetParam(first + 3)->InitDouble(band.q, 1.0, 0.5, 5.0, 0.1, "", 0, "", IParam::ShapeLinear(),
                                    IParam::kUnitCustom, nullptr);
  }
}
