/*
 * Reads and writes the plug-in's identity, version and parameter state. The plain state form is
 * one double per parameter in index order. UnserializeState first checks with HoldsParamList that
 * a whole list is present, then UnserializeParams reads it. UnserializeStateOrUndo wraps that read
 * with a snapshot from CopyParamValues, which RestoreParamValues puts back when the read fails.
 */
#include "framework/plugin_base.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace iplug {

// A negative preset count gives no slots. Reversed size limits are swapped before they reach the
// editor, so a minimum width of 800 and a maximum of 400 become 400 and 800.
IPluginBase::IPluginBase(const InstanceInfo& info, const Config& config)
  : WebViewEditorDelegate(config.nParams)
  , mConfig(config)
  , mHost(LookUpHost(info.mHostProductName))
  , mHostProductName(info.mHostProductName)
  , mPresets(static_cast<std::size_t>(std::max(config.nPresets, 0)))
{
  if (mConfig.plugMinWidth > mConfig.plugMaxWidth)
    std::swap(mConfig.plugMinWidth, mConfig.plugMaxWidth);
  if (mConfig.plugMinHeight > mConfig.plugMaxHeight)
    std::swap(mConfig.plugMinHeight, mConfig.plugMaxHeight);
  SetEditorSizeLimits(mConfig.plugMinWidth, mConfig.plugMaxWidth, mConfig.plugMinHeight, mConfig.plugMaxHeight);
  SetEditorSize(mConfig.plugWidth, mConfig.plugHeight);
}

IPluginBase::~IPluginBase() = default;

int IPluginBase::GetPluginVersion(bool decimal) const
{
  const int version = mConfig.vendorVersion;
  if (!decimal)
    return version;
  // Example: 0x00010203 gives major 1, minor 2 and patch 3, so 10203 here and "1.2.3" from
  // GetPluginVersionStr.
  const int major = (version >> 16) & 0xFFFF;
  const int minor = (version >> 8) & 0xFF;
  const int patch = version & 0xFF;
  return 10000 * major + 100 * minor + patch;
}

std::string IPluginBase::GetPluginVersionStr() const
{
  const int version = mConfig.vendorVersion;
  return std::to_string((version >> 16) & 0xFFFF) + "." + std::to_string((version >> 8) & 0xFF) + "." +
         std::to_string(version & 0xFF);
}

void IPluginBase::OnParamReset(EParamSource source)
{
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i, source, -1);
    OnParamChangeUI(i, source);
  }
}

void IPluginBase::DefaultParamValues()
{
  for (auto& param : mParams)
    param->SetToDefault();
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  for (const auto& param : mParams)
  {
    const double value = param->Value();
    chunk.Put(&value);
  }
  // Size counts any bytes already in the chunk, so with zero parameters this is false only for a
  // chunk that started empty.
  return chunk.Size() > 0;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  for (auto& param : mParams)
  {
    double value = 0.0;
    const int next = chunk.Get(&value, pos);
    // A negative position means no whole double remained; parameters already read keep their new
    // values and the rest keep their old ones.
    if (next < 0)
      break;
    if (std::isfinite(value))
      param->Set(value);
    // The position moves past a non-finite value too, so later parameters stay aligned with their
    // doubles.
    pos = next;
  }
  // This runs even when reading stopped early, so listeners see the partly read values.
  OnParamReset(kPresetRecall);
  return pos;
}

bool IPluginBase::HoldsParamList(const IByteChunk& chunk, int startPos) const
{
  // Computed in 64 bits so that a large start or parameter count cannot wrap; for example, start 8
  // with 3 parameters needs at least 32 bytes.
  return startPos >= 0 && static_cast<int64_t>(startPos) + static_cast<int64_t>(sizeof(double)) * NParams() <=
                            static_cast<int64_t>(chunk.Size());
}

int IPluginBase::UnserializeState(const IByteChunk& chunk, int startPos)
{
  if (!HoldsParamList(chunk, startPos))
    return -1;
  return UnserializeParams(chunk, startPos);
}

int IPluginBase::UnserializeStateOrUndo(const IByteChunk& chunk, int startPos)
{
  const std::vector<double> valuesBefore = CopyParamValues();
  const int endPos = UnserializeState(chunk, startPos);
  // UnserializeState is virtual, so an end past the chunk is treated as a failure as well.
  if (endPos >= 0 && endPos <= chunk.Size())
    return endPos;
  // Replayed only when something changed, so a reader that refused cleanly
  // leaves no trace at all.
  if (CopyParamValues() != valuesBefore)
    RestoreParamValues(valuesBefore);
  return -1;
}

std::vector<double> IPluginBase::CopyParamValues() const
{
  std::vector<double> values;
  values.reserve(mParams.size());
  for (const auto& param : mParams)
    values.push_back(param->Value());
  return values;
}

void IPluginBase::RestoreParamValues(const std::vector<double>& values)
{
  for (std::size_t i = 0; i < values.size() && i < mParams.size(); ++i)
    mParams[i]->Set(values[i]);
  OnParamReset(kPresetRecall);
}

}  // namespace iplug
