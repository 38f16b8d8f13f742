#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/byte_chunk.h"
#include "framework/config.h"
#include "framework/host_identity.h"
#include "framework/param_source.h"
#include "framework/preset.h"
#include "framework/web_view_editor_delegate.h"

namespace iplug {

// Format-independent plug-in core: identity, parameters, state, preset slots
// and program files. Everything here runs on the host's main/user-interface
// thread unless noted.
class IPluginBase : public WebViewEditorDelegate
{
public:
  IPluginBase(const InstanceInfo& info, const Config& config);
  ~IPluginBase() override;

  // Identity
  const Config& GetConfig() const { return mConfig; }
  const char* GetPluginName() const { return mConfig.pluginName.c_str(); }
  const char* GetProductName() const { return mConfig.productName.c_str(); }
  const char* GetMfrName() const { return mConfig.mfrName.c_str(); }
  int GetUniqueID() const { return mConfig.uniqueID; }
  int GetMfrID() const { return mConfig.mfrID; }
  // The raw 0xMMMMmmpp form, or 10000 x major + 100 x minor + patch when decimal.
  int GetPluginVersion(bool decimal) const;
  // "major.minor.patch"
  std::string GetPluginVersionStr() const;
  int GetHost() const { return mHost; }
  const std::string& GetHostProductName() const { return mHostProductName; }
  // UTF-8; empty until the host gives one.
  const std::string& GetHostTrackName() const { return mHostTrackName; }
  void SetHostTrackName(std::string_view name) { mHostTrackName = name; }
  // For hosts that name themselves only after creating the instance.
  void SetHostProductName(std::string_view productName)
  {
    mHostProductName = productName;
    mHost = LookUpHost(productName);
  }

  // Parameters
  // Called after a parameter's value has changed; any thread (see EParamSource).
  virtual void OnParamChange(int /*paramIdx*/, EParamSource /*source*/, int /*sampleOffset*/ = -1) {}
  // OnParamChange then OnParamChangeUI for every parameter in index order.
  void OnParamReset(EParamSource source);
  // Every value back to its default; nobody is notified.
  void DefaultParamValues();

  // State. The defaults use the plain form: one little-endian double per parameter.
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  // The plain form; -1 with nothing changed when the list is not whole.
  virtual int UnserializeState(const IByteChunk& chunk, int startPos);
  // UnserializeState, all or nothing: a state the reader refuses, or one that
  // ends past the chunk's end, leaves every parameter as it was. Returns the
  // end of the state, or -1. What hosts and presets restore through.
  int UnserializeStateOrUndo(const IByteChunk& chunk, int startPos);
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads a double per parameter from startPos until the chunk ends; values
  // that are not finite leave their parameter unchanged. Then replays every
  // parameter with kPresetRecall. Returns the position where reading stopped.
  int UnserializeParams(const IByteChunk& chunk, int startPos);
  // Whether a double for every parameter lies from startPos.
  bool HoldsParamList(const IByteChunk& chunk, int startPos) const;

  // Preset slots
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  // "" for an index out of range.
  const char* GetPresetName(int idx) const;
  const IPreset* GetPreset(int idx) const;
  // Fills `count` free slots with the current state, named name or "Empty".
  void MakeDefaultPreset(const char* name = nullptr, int count = 1);
  // Fills the first free slot with the plain form of the given values, one per
  // parameter in index order; Bool and Int values are cut to whole numbers.
  // Missing values take the parameter's default, extra ones are ignored.
  template <class... Values>
  void MakePreset(const char* name, Values... values)
  {
    const double list[] = {static_cast<double>(values)..., 0.0};
    MakePresetFromValues(name, list, static_cast<int>(sizeof...(Values)));
  }
  void MakePresetFromValues(const char* name, const double* values, int count);
  // Restores a slot; an uninitialised one is filled with the current state and
  // named "user preset <index + 1>". On success the slot becomes current and
  // the editor gets every value.
  bool RestorePreset(int idx);
  // The first initialised slot whose name equals name byte for byte.
  bool RestorePreset(const char* name);
  // Stores the current state in the current slot, renaming it when name is given.
  void ModifyCurrentPreset(const char* name = nullptr);
  // The host picked slot idx from the plug-in's own preset list (a VST 3
  // program list). By default the slot is restored; a plug-in whose editor
  // loads its presets another way overrides this to load them the same way.
  virtual void OnPresetChosenByHost(int idx) { RestorePreset(idx); }

  // Banks: [int32 name length][name][1 byte: filled][stored chunk, when filled] per slot,
  // then [int32 current slot].
  bool SerializePresets(IByteChunk& chunk) const;
  // Each filled slot passes through UnserializeState and is stored with the
  // bytes it came in; then the bank's current slot (this instance's when the
  // bank names no filled one) becomes current and is recalled. Returns the
  // position after what was read, or -1 with the slots and values left as
  // they were.
  int UnserializePresets(const IByteChunk& chunk, int startPos);

  // Program files (".fxp"), paths in UTF-8.
  bool SavePresetAsFXP(const char* path) const;
  bool LoadPresetFromFXP(const char* path);
  // The same reader, on bytes already in memory.
  bool LoadPresetFromFXPData(const uint8_t* data, std::size_t size);

protected:
  IPreset* GetPresetSlot(int idx);
  // Every parameter's value, in index order.
  std::vector<double> CopyParamValues() const;

private:
  int FirstFreePresetIdx() const;
  void RestoreParamValues(const std::vector<double>& values);

  Config mConfig;
  int mHost = kHostUninit;
  std::string mHostProductName;
  std::string mHostTrackName;
  std::vector<IPreset> mPresets;
  int mCurrentPresetIdx = 0;
};

}  // namespace iplug
