// TavrikLumeq: the plug-in class. One object per plug-in instance.
//
// The class is split over one file per concern:
//   tavrik_lumeq.cpp        configuration record, parameters, construction
//   factory_presets.cpp     the 14 preset slots made at construction
//   audio_callback.cpp      ProcessBlock, ProcessOversampled, OnReset
//   parameter_routing.cpp   OnParamChange
//   plugin_state.cpp        SerializeState, UnserializeState
//   preferences.cpp         settings folder, LoadPreferences, SavePreferences
//   user_presets.cpp        ScanUserPresets, user preset paths, save and load
//   editor_*.cpp, page_*.cpp  the editor side (OnUIOpen, OnIdle, OnMessage,
//                           LoadEditorPage)
//
// Threads: construction, destruction, state, presets, preferences and the
// editor run on the host's user-interface thread; ProcessBlock on the audio
// thread; OnParamChange on any of them. Engine setters are lock-free, the
// parameter values and the Delta flag are atomics, so the audio thread never
// waits for the others.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/over_sampler.h"
#include "framework/plug.h"
#include "plugin/editor_msg_tags.h"

class ResonanceSuppressor;
namespace tl {
struct PlugInfo;
}

// Parameter indices: host automation, state, presets, page and engine routing.
enum EParams
{
  kAverageBins = 0,
  kLowerLimit,
  kUpperLimit,
  kNumFilters,
  kFiltersQ,
  kAttack,
  kRelease,
  kGainReduction,
  kPreEqBand1Bypass,
  kPreEqBand1Gain,
  kPreEqBand1Freq,
  kPreEqBand1Q,
  kPreEqBand2Bypass,
  kPreEqBand2Gain,
  kPreEqBand2Freq,
  kPreEqBand2Q,
  kPreEqBand3Bypass,
  kPreEqBand3Gain,
  kPreEqBand3Freq,
  kPreEqBand3Q,
  kPreEqBand4Bypass,
  kPreEqBand4Gain,
  kPreEqBand4Freq,
  kPreEqBand4Q,
  kBypass,
  kDelta,
  kNumParams
};

class TavrikLumeq final : public iplug::IPlug
{
public:
  static constexpr int kNumPresets = 14;
  static constexpr int kFftSize = 8192;
  // Tail reported to Logic, which otherwise cuts the processing short.
  static constexpr int kLogicTailSize = 0xFFFFFF;
  static constexpr const char* kStateVersion = "1.1.0";
  static constexpr const char* kPreferencesFileName = "preferences.json";
  static constexpr const char* kUserPresetExtension = ".fxp";

  // The configuration record every deliverable uses.
  static iplug::Config MakeConfig();

  explicit TavrikLumeq(const iplug::InstanceInfo& info);
  ~TavrikLumeq() override;
  TavrikLumeq(const TavrikLumeq&) = delete;
  TavrikLumeq& operator=(const TavrikLumeq&) = delete;

  // Parameter routing: the only way values reach the engine and the Delta flag.
  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset = -1) override;

  // State: int32 length, then compact JSON {"params":[{"name","value"}...],"version"}.
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  // Returns the end of what was read (see plugin_state.cpp), or -1.
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;

  // Audio thread.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void OnReset() override;

  // Settings folder: INIPath for "TavrikLumeq"; empty when no home folder is known.
  static std::string SettingsFolder();
  // Creates the folder (one level) when it is missing; false when it does not exist afterwards.
  static bool EnsureSettingsFolder();
  // The stored colour mode; 0 when none can be read. Ensures the folder first.
  int LoadPreferences();
  // Writes {"dark":N} atomically (temporary file renamed over the old one).
  void SavePreferences(int dark);
  int GetDarkMode() const { return mDarkMode; }

  // User presets: "<folder>/<name>.fxp" program files.
  void ScanUserPresets();
  const std::vector<std::string>& GetUserPresetNames() const { return mUserPresetNames; }
  // The file of the user preset called name. False (no path) for a name that
  // would leave the settings folder or is not a plain file name.
  bool UserPresetPath(std::string_view name, std::string& out) const;
  // Saves the current state under name (holding mPresetMutex); false when
  // the name is refused or the file cannot be written.
  bool SaveUserPreset(std::string_view name);
  // Loads a user preset file into the parameters and the current slot.
  bool LoadUserPreset(std::string_view name);

  // Editor (editor_open.cpp, editor_page_requests.cpp). User-interface thread.
  // The page has loaded: every value, the plug-in information, the user presets.
  void OnUIOpen() override;
  // Every timer tick, editor open or not: one analyser frame.
  void OnIdle() override;
  // A request from the page; true whatever happened.
  bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override;
  // A preset from the host's menu (the VST 3 program list): loaded as the page loads it.
  void OnPresetChosenByHost(int idx) override;

  // Inspection for tests and hosts; audio-side values only while no block runs.
  const ResonanceSuppressor& GetEngine() const { return *mEngine; }
  bool GetDelta() const { return mDelta.load(std::memory_order_relaxed); }
  int GetLastChannels() const { return mLastChannels; }
  int GetLastBlockSize() const { return mLastBlockSize; }
  int GetLastSampleRate() const { return mLastSampleRate; }
  const iplug::OverSampler<double>& GetOverSampler() const { return mOverSampler; }
  const std::vector<std::vector<double>>& GetDryBuffers() const { return mDryBuffers; }

private:
  void DeclareParams();
  void MakeFactoryPresets();
  // Loads the page into the web view of this opening (editor_open.cpp).
  void LoadEditorPage();
  tl::PlugInfo MakePlugInfo() const;
  void SendUserPresetList();
  void SendJSONToPage(int msgTag, const std::string& json);
  void LoadFactoryPresetFromPage(const std::string& name);
  void ProcessOversampled(double** inputs, double** outputs, int nFrames);
  void ProcessPiece(double** channels, int nFrames, bool delta);

  int32_t mLastChannels = -1;
  int32_t mLastBlockSize = 512;
  int32_t mLastSampleRate = 0;
  int32_t mOversampleRate = 1;
  bool mResetPending = true;
  std::vector<std::string> mUserPresetNames;
  // Held while this object writes a user preset or the preferences file.
  std::mutex mPresetMutex;
  iplug::OverSampler<double> mOverSampler{iplug::kNone, true, 2, 2};
  int32_t mDarkMode = 0;
  std::unique_ptr<ResonanceSuppressor> mEngine;
  // Written from whichever thread delivers the change, read by the audio thread.
  std::atomic<bool> mDelta{false};
  std::vector<std::vector<double>> mDryBuffers;
};
