/*
 * Creates one plug-in instance for a host and connects the host's AEffect record to it. Create
 * allocates a Vst2Effect and hands out the address of its embedded AEffect. Each static entry
 * point then recovers the instance from effect->object. The dispatcher answers lock-free opcodes
 * first and takes mLock for the rest; effClose deletes the instance. Exceptions stop at this
 * boundary, are logged on stderr, and reach the host only as 0 or nullptr.
 */
#include "formats/vst2/vst2_effect.h"

#include <cstdio>
#include <exception>
#include <string>

#include "formats/vst2/vst2_strings.h"
#include "plugin/tavrik_lumeq.h"

namespace vst2 {

namespace {

// The host's product name, for the framework's host identification.
std::string AskHostProductName(HostCallback host, AEffect* effect)
{
  // The buffer is zeroed so that a host ignoring the request yields an empty name. The last byte
  // is forced to a terminator in case the host fills the whole buffer.
  char name[kVstMaxProductStrLen] = {};
  if (host)
    host(effect, audioMasterGetProductString, 0, 0, name, 0.0f);
  name[kVstMaxProductStrLen - 1] = '\0';
  return name;
}

int32_t FlagsFor(const iplug::Config& config)
{
  // Both replacing process forms are always advertised. The editor flag is set only when the plug
  // has a UI and the build can show the editor.
  int32_t flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (config.plugHasUI && kEditorAvailable)
    flags |= effFlagsHasEditor;
  if (config.plugDoesChunks)
    flags |= effFlagsProgramChunks;
  return flags;
}

}  // namespace

AEffect* Vst2Effect::Create(HostCallback host)
{
  try
  {
    // Ownership passes to the host along with the returned record, and the instance is freed only
    // through effClose.
    auto* self = new Vst2Effect(host);
    return &self->mEffect;
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "TavrikLumeq: the plug-in could not be created: %s\n", e.what());
  }
  catch (...)
  {
    std::fprintf(stderr, "TavrikLumeq: the plug-in could not be created\n");
  }
  return nullptr;
}

// The members are built in declaration order. mEffect comes first, so its address is valid for the
// host query and for mCallbacks. mEditor comes last, after mInstance exists.
Vst2Effect::Vst2Effect(HostCallback host)
  : mHost(host),
    mInstance(iplug::HostInterface::Create<TavrikLumeq>(AskHostProductName(host, &mEffect))),
    mCallbacks(host, &mEffect),
    mEditor(*mInstance)
{
  const iplug::IPlug& plug = mInstance->Plug();
  const iplug::Config& config = plug.GetConfig();
  mEffect.magic = kEffectMagic;
  mEffect.dispatcher = &DispatchEntry;
  // The old accumulating call: hosts of this version use processReplacing,
  // an older one gets the replacing result as well.
  mEffect.process = &ProcessFloatEntry;
  mEffect.setParameter = &SetParameterEntry;
  mEffect.getParameter = &GetParameterEntry;
  // The channel counts here are the plug's maxima and stay fixed. mInputs and mOutputs start at
  // these values and later follow effSetSpeakerArrangement.
  mEffect.numPrograms = mInstance->NPrograms();
  mEffect.numParams = mInstance->NParams();
  mEffect.numInputs = plug.MaxNChannels(iplug::kInput);
  mEffect.numOutputs = plug.MaxNChannels(iplug::kOutput);
  mEffect.flags = FlagsFor(config);
  mEffect.initialDelay = mInstance->GetLatency();
  mEffect.ioRatio = 1.0f;
  // From depends on this link from the host's record back to the instance.
  mEffect.object = this;
  mEffect.uniqueID = plug.GetUniqueID();
  mEffect.version = plug.GetPluginVersion(true);
  mEffect.processReplacing = &ProcessFloatEntry;
  mEffect.processDoubleReplacing = &ProcessDoubleEntry;
  mInputs = mEffect.numInputs;
  mOutputs = mEffect.numOutputs;

  // Both lambdas capture this, which is why the destructor removes the callbacks before destroying
  // the instance.
  mCallbacks.onEditorResized = [this](int width, int height) { mEditor.OnResized(width, height); };
  mCallbacks.readNormalized = [this](int paramIdx) { return mInstance->GetParameterNormalized(paramIdx); };
  mInstance->SetHostCallbacks(&mCallbacks);
}

Vst2Effect::~Vst2Effect()
{
  // The editor session is closed first, the callbacks are detached next, and only then is the
  // framework instance destroyed.
  mEditor.Close();
  mInstance->SetHostCallbacks(nullptr);
  mInstance->Destroy();
}

Vst2Effect* Vst2Effect::From(AEffect* effect)
{
  return effect ? static_cast<Vst2Effect*>(effect->object) : nullptr;
}

intptr_t Vst2Effect::DispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt)
{
  Vst2Effect* self = From(effect);
  if (!self)
    return 0;
  // effClose is handled before the lock is taken, because the lock is part of the object being
  // deleted. The host must not use the record afterwards.
  if (opcode == effClose)
  {
    delete self;
    return 1;
  }
  try
  {
    intptr_t result = 0;
    if (self->DispatchLockFree(opcode, index, value, ptr, result))
      return result;
    std::lock_guard<std::recursive_mutex> lock(self->mLock);
    return self->Dispatch(opcode, index, value, ptr, opt);
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "TavrikLumeq: host call %d failed: %s\n", static_cast<int>(opcode), e.what());
  }
  catch (...)
  {
    std::fprintf(stderr, "TavrikLumeq: host call %d failed\n", static_cast<int>(opcode));
  }
  return 0;
}

void Vst2Effect::ProcessFloatEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
  Vst2Effect* self = From(effect);
  // A null record or a frame count of zero or less does nothing, and the output buffers are left
  // untouched.
  if (!self || frames <= 0)
    return;
  self->mInstance->ProcessFloat(inputs, self->mInputs.load(std::memory_order_relaxed), outputs,
                                self->mOutputs.load(std::memory_order_relaxed), frames);
}

void Vst2Effect::ProcessDoubleEntry(AEffect* effect, double** inputs, double** outputs, int32_t frames)
{
  Vst2Effect* self = From(effect);
  if (!self || frames <= 0)
    return;
  self->mInstance->ProcessDouble(inputs, self->mInputs.load(std::memory_order_relaxed), outputs,
                                 self->mOutputs.load(std::memory_order_relaxed), frames);
}

void Vst2Effect::SetParameterEntry(AEffect* effect, int32_t index, float value)
{
  // Out-of-range indices and NaN are ignored by the framework.
  if (Vst2Effect* self = From(effect))
    self->mInstance->SetParameterNormalized(index, static_cast<double>(value));
}

float Vst2Effect::GetParameterEntry(AEffect* effect, int32_t index)
{
  Vst2Effect* self = From(effect);
  // A null record reads as 0.0f.
  return self ? static_cast<float>(self->mInstance->GetParameterNormalized(index)) : 0.0f;
}

}  // namespace vst2
