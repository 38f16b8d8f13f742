#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/plugin_base.h"

namespace iplug {

namespace {

std::string SlotName(const char* name)
{
  std::string text(name ? name : "");
  if (text.size() > IPreset::kMaxNameBytes)
    text.resize(IPreset::kMaxNameBytes);
  return text;
}

}  // namespace

const char* IPluginBase::GetPresetName(int idx) const
{
  const IPreset* preset = GetPreset(idx);
  return preset ? preset->mName.c_str() : "";
}

const IPreset* IPluginBase::GetPreset(int idx) const
{
  return (idx >= 0 && idx < NPresets()) ? &mPresets[static_cast<std::size_t>(idx)] : nullptr;
}

IPreset* IPluginBase::GetPresetSlot(int idx)
{
  return (idx >= 0 && idx < NPresets()) ? &mPresets[static_cast<std::size_t>(idx)] : nullptr;
}

int IPluginBase::FirstFreePresetIdx() const
{
  for (int i = 0; i < NPresets(); ++i)
    if (!mPresets[static_cast<std::size_t>(i)].mInitialized)
      return i;
  return -1;
}

void IPluginBase::MakeDefaultPreset(const char* name, int count)
{
  for (int n = 0; n < count; ++n)
  {
    IPreset* preset = GetPresetSlot(FirstFreePresetIdx());
    if (!preset)
      return;
    preset->mInitialized = true;
    preset->mName = SlotName(name ? name : "Empty");
    preset->mChunk.Clear();
    SerializeState(preset->mChunk);
  }
}

void IPluginBase::MakePresetFromValues(const char* name, const double* values, int count)
{
  IPreset* preset = GetPresetSlot(FirstFreePresetIdx());
  if (!preset)
    return;
  preset->mInitialized = true;
  preset->mName = SlotName(name);
  preset->mChunk.Clear();
  for (int i = 0; i < NParams(); ++i)
  {
    const IParam& param = *GetParam(i);
    double value = i < count ? values[i] : param.GetDefault();
    if (param.Type() == IParam::kTypeBool || param.Type() == IParam::kTypeInt)
      value = std::trunc(value);
    preset->mChunk.Put(&value);
  }
}

bool IPluginBase::RestorePreset(int idx)
{
  IPreset* preset = GetPresetSlot(idx);
  if (!preset)
    return false;

  bool restored = false;
  if (!preset->mInitialized)
  {
    preset->mInitialized = true;
    preset->mName = "user preset " + std::to_string(idx + 1);
    preset->mChunk.Clear();
    restored = SerializeState(preset->mChunk);
  }
  else
  {
    restored = UnserializeStateOrUndo(preset->mChunk, 0) >= 1;
  }

  if (restored)
  {
    mCurrentPresetIdx = idx;
    OnRestoreState();
  }
  return restored;
}

bool IPluginBase::RestorePreset(const char* name)
{
  if (!name)
    return false;
  for (int i = 0; i < NPresets(); ++i)
  {
    const IPreset& preset = mPresets[static_cast<std::size_t>(i)];
    if (preset.mInitialized && preset.mName == name)
      return RestorePreset(i);
  }
  return false;
}

void IPluginBase::ModifyCurrentPreset(const char* name)
{
  IPreset* preset = GetPresetSlot(mCurrentPresetIdx);
  if (!preset)
    return;
  preset->mInitialized = true;
  preset->mChunk.Clear();
  SerializeState(preset->mChunk);
  if (name)
    preset->mName = SlotName(name);
}

bool IPluginBase::SerializePresets(IByteChunk& chunk) const
{
  for (const IPreset& preset : mPresets)
  {
    chunk.PutStr(preset.mName);
    const uint8_t filled = preset.mInitialized ? 1 : 0;
    chunk.Put(&filled);
    if (preset.mInitialized)
      chunk.PutChunk(&preset.mChunk);
  }
  // Hosts that restore the bank alone (no program number of their own)
  // reopen the program that was in use. Readers that stop after the last
  // slot never see it.
  const auto current = static_cast<int32_t>(mCurrentPresetIdx);
  chunk.Put(&current);
  return true;
}

int IPluginBase::UnserializePresets(const IByteChunk& chunk, int startPos)
{
  // All or nothing: a bank that breaks off leaves the slots and values as they were.
  const std::vector<double> valuesBefore = CopyParamValues();
  std::vector<IPreset> slots(mPresets.size());
  int pos = startPos;
  for (IPreset& preset : slots)
  {
    std::string name;
    const int namePos = pos;
    pos = chunk.GetStr(name, pos);
    // A negative name length would move the read back over earlier bytes.
    if (pos >= 0 && pos < namePos + static_cast<int>(sizeof(int32_t)))
      pos = -1;
    uint8_t filled = 0;
    if (pos >= 0)
      pos = chunk.Get(&filled, pos);
    if (pos >= 0 && filled)
    {
      const int statePos = pos;
      pos = UnserializeState(chunk, pos);
      // Kept as the host gave it, so that a saved bank reads back byte for byte
      // (plain-form slots stay plain); recalling it reads the same values.
      if (pos >= statePos && pos <= chunk.Size())
        preset.mChunk.PutBytes(chunk.GetData() + statePos, pos - statePos);
    }
    // A slot that ends past the bank's end was cut short.
    if (pos < 0 || pos > chunk.Size())
    {
      RestoreParamValues(valuesBefore);
      return -1;
    }
    preset.mName = SlotName(name.c_str());
    preset.mInitialized = filled != 0;
  }

  // The program in use when the bank was written, when it says so; a bank
  // without it keeps this instance's. One to three bytes are one cut short.
  int32_t current = -1;
  if (pos < chunk.Size())
  {
    pos = chunk.Get(&current, pos);
    if (pos < 0)
    {
      RestoreParamValues(valuesBefore);
      return -1;
    }
  }

  mPresets = std::move(slots);
  if (const IPreset* preset = GetPreset(current); preset && preset->mInitialized)
    mCurrentPresetIdx = current;
  // The values now are those of the bank's last filled slot; the current slot's are wanted.
  RestorePreset(mCurrentPresetIdx);
  return pos;
}

}  // namespace iplug
