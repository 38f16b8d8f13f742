// The dispatcher: each opcode to its host-interface call.
#include <string_view>

#include "formats/vst2/vst2_can_do.h"
#include "formats/vst2/vst2_effect.h"
#include "formats/vst2/vst2_strings.h"

namespace vst2 {

// Answers the opcodes that read only constants, the plug's fixed descriptions or atomics, so they
// never wait on mLock. It returns false without touching result for any other opcode, and
// DispatchEntry then passes that opcode to Dispatch under the lock.
bool Vst2Effect::DispatchLockFree(int32_t opcode, int32_t index, intptr_t /*value*/, void* ptr, intptr_t& result)
{
  const iplug::IPlug& plug = mInstance->Plug();
  switch (opcode)
  {
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
      result = GetParamString(opcode, index, static_cast<char*>(ptr));
      return true;
    case effGetParameterProperties:
      result = GetParameterProperties(index, static_cast<VstParameterProperties*>(ptr));
      return true;
    case effCanBeAutomated:
      // Every index in range can be automated: with 10 parameters, index 9 gives 1 and index 10
      // gives 0.
      result = index >= 0 && index < mInstance->NParams() ? 1 : 0;
      return true;
    case effGetPlugCategory:
      result = kPlugCategEffect;
      return true;
    case effGetEffectName:
      CopyToHost(static_cast<char*>(ptr), plug.GetPluginName(), kVstMaxEffectNameLen);
      // A result of 1 tells the host that a name was written. A null buffer gets 0.
      result = ptr ? 1 : 0;
      return true;
    case effGetVendorString:
      CopyToHost(static_cast<char*>(ptr), plug.GetMfrName(), kVstMaxVendorStrLen);
      result = ptr ? 1 : 0;
      return true;
    case effGetProductString:
      CopyToHost(static_cast<char*>(ptr), plug.GetProductName(), kVstMaxProductStrLen);
      result = ptr ? 1 : 0;
      return true;
    case effGetVendorVersion:
      result = plug.GetPluginVersion(true);
      return true;
    case effGetVstVersion:
      result = kVstVersion;
      return true;
    case effCanDo:
      result = CanDo(static_cast<const char*>(ptr));
      return true;
    case effGetTailSize:
      result = mInstance->GetTailSize();
      return true;
    case effGetInputProperties:
    case effGetOutputProperties:
      // The first argument is true for inputs, so one method serves both directions.
      result = GetPinProperties(opcode == effGetInputProperties, index, static_cast<VstPinProperties*>(ptr));
      return true;
    case effStartProcess:
    case effStopProcess:
    // These are answered here so that hosts sending them on the audio thread never block behind a
    // dispatcher call that holds the lock.
    case effProcessEvents:
      // Sent on the audio thread by some hosts; nothing to do for an effect without MIDI.
      result = 0;
      return true;
    default:
      return false;
  }
}

// Runs with mLock held. Opcodes not listed here return 0.
intptr_t Vst2Effect::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  switch (opcode)
  {
    case effOpen:
      mInstance->Open();
      return 0;
    case effSetSampleRate:
      SetSampleRate(opt);
      return 0;
    case effSetBlockSize:
      SetBlockSize(value);
      return 0;
    case effMainsChanged:
      SetMainsOn(value != 0);
      return 0;
    case effSetSpeakerArrangement:
      // The host passes the input arrangement as an integer in value and the output arrangement in
      // ptr.
      return SetSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangement*>(value),
                                   static_cast<const VstSpeakerArrangement*>(ptr));

    case effSetProgram:
      return SetProgram(value);
    case effGetProgram:
      return mInstance->GetProgram();
    case effSetProgramName:
      if (ptr)
        mInstance->SetProgramName(ReadFromHost(static_cast<const char*>(ptr), kVstMaxProgNameLen));
      return 0;
    case effGetProgramName:
      // Returns the current program's name through the same range-checked path as the indexed
      // query.
      return GetProgramNameIndexed(mInstance->GetProgram(), static_cast<char*>(ptr));
    case effGetProgramNameIndexed:
      return GetProgramNameIndexed(index, static_cast<char*>(ptr));

    case effGetChunk:
      // A nonzero index selects the current program's chunk, and zero selects the whole bank. For
      // effSetChunk, value carries the byte count.
      return GetChunk(index != 0, static_cast<void**>(ptr));
    case effSetChunk:
      return SetChunk(index != 0, value, ptr);

    case effEditGetRect:
      // Where the build has no editor, nothing is written and 0 is returned. Otherwise the host,
      // which passed an ERect**, receives a pointer to mRect, and that pointer stays valid until
      // the effect closes.
      if (!ptr || !kEditorAvailable)
        return 0;
      *static_cast<ERect**>(ptr) = mEditor.Rect();
      return 1;
    case effEditOpen:
      // When the helper cannot start, the result is 0 and the plug-in keeps working without an
      // editor.
      return mEditor.Open(ptr) ? 1 : 0;
    case effEditClose:
      mEditor.Close();
      // Returns 1 even when no editor was open.
      return 1;
    case effEditIdle:
      mEditor.Idle();
      return 0;

    default:
      return 0;
  }
}

}  // namespace vst2
