// Parameter texts, programs and chunks.
#include <climits>

#include "formats/vst2/vst2_effect.h"
#include "formats/vst2/vst2_parameter_properties.h"
#include "formats/vst2/vst2_strings.h"

namespace vst2 {

// The index is checked against NParams before anything is copied. The label and display opcodes
// use the short size, and any other opcode routed here uses the extended name size.
intptr_t Vst2Effect::GetParamString(int32_t opcode, int32_t index, char* text) const
{
  if (!text || index < 0 || index >= mInstance->NParams())
    return 0;
  switch (opcode)
  {
    case effGetParamLabel:
      CopyToHost(text, mInstance->GetParameterLabel(index), kVstMaxParamStrLen);
      break;
    case effGetParamDisplay:
      CopyToHost(text, mInstance->GetParameterDisplayText(index), kVstMaxParamStrLen);
      break;
    default:
      // Names are longer than the original 8 bytes; hosts give the extended size.
      CopyToHost(text, mInstance->GetParameterName(index), kVstExtMaxParamStrLen);
      break;
  }
  return 1;
}

intptr_t Vst2Effect::GetParameterProperties(int32_t index, VstParameterProperties* props) const
{
  // An index that has no parameter returns 0. The host's product name decides whether integer
  // ranges are offered.
  const iplug::IParam* param = mInstance->Plug().GetParam(index);
  if (!props || !param)
    return 0;
  *props = DescribeParameter(*param, !HostMisreadsIntegerRange(mInstance->Plug().GetHostProductName()));
  return 1;
}

intptr_t Vst2Effect::SetProgram(intptr_t program)
{
  // The range check comes before the narrowing to int. With 8 programs, index 8 returns 0.
  if (program < 0 || program >= mInstance->NPrograms())
    return 0;
  return mInstance->SetProgram(static_cast<int>(program)) ? 1 : 0;
}

intptr_t Vst2Effect::GetProgramNameIndexed(int32_t program, char* text) const
{
  if (!text || program < 0 || program >= mInstance->NPrograms())
    return 0;
  CopyToHost(text, mInstance->GetProgramName(program), kVstMaxProgNameLen);
  return 1;
}

intptr_t Vst2Effect::GetChunk(bool program, void** data)
{
  if (!data)
    return 0;
  *data = nullptr;
  // mChunkOut is reused, so it is cleared first to keep an earlier chunk's bytes out. The pointer
  // handed to the host stays valid until the next effGetChunk.
  mChunkOut.Clear();
  const bool ok = program ? mInstance->GetProgramChunk(mChunkOut) : mInstance->GetBankChunk(mChunkOut);
  // An empty chunk is reported as a failure, and *data is left null.
  if (!ok || mChunkOut.Size() == 0)
    return 0;
  *data = mChunkOut.GetData();
  return mChunkOut.Size();
}

intptr_t Vst2Effect::SetChunk(bool program, intptr_t size, const void* data)
{
  // Anything the framework refuses leaves every parameter and program as it was.
  if (!data || size <= 0 || size > INT_MAX)
    return 0;
  // The size check above makes the int conversion exact.
  const iplug::IByteChunk chunk(static_cast<const uint8_t*>(data), static_cast<int>(size));
  const bool ok = program ? mInstance->SetProgramChunk(chunk) : mInstance->SetBankChunk(chunk);
  return ok ? 1 : 0;
}

}  // namespace vst2
