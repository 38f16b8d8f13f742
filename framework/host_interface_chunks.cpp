/*
 * Builds and reads the host's state formats on top of the plug-in's serializer: the bare state,
 * VST2 program and bank chunks with a magic-and-version header, and the VST3 stream with a
 * trailing bypass word. Readers treat a negative unserialize result as failure.
 */
#include "framework/chunk_header.h"
#include "framework/host_interface.h"

namespace iplug {

namespace {

// A header version above this marks a bank holding preset slots. A lower version, or no header, is
// read as a single state.
constexpr int32_t kLastProgramChunkVersion = 0xFFFF;

}  // namespace

bool HostInterface::GetStateChunk(IByteChunk& chunk) const
{
  return mPlug->SerializeState(chunk);
}

bool HostInterface::SetStateChunk(const IByteChunk& chunk)
{
  if (mPlug->UnserializeStateOrUndo(chunk, 0) < 0)
    return false;
  mPlug->OnRestoreState();
  return true;
}

bool HostInterface::GetProgramChunk(IByteChunk& chunk) const
{
  chunk.Put(&kChunkMagic);
  chunk.Put(&kChunkVersion);
  return mPlug->SerializeState(chunk);
}

bool HostInterface::GetBankChunk(IByteChunk& chunk)
{
  // Stores the current settings into the current slot first, so the bank holds them.
  mPlug->ModifyCurrentPreset();
  chunk.Put(&kChunkMagic);
  chunk.Put(&kChunkVersion);
  return mPlug->SerializePresets(chunk);
}

bool HostInterface::SetVST2Chunk(const IByteChunk& chunk, bool isBank)
{
  int32_t magic = 0;
  int32_t version = 0;
  // The header needs the magic at offset 0 and a version at offset 4. Without it the state is read
  // from offset 0.
  const bool hasHeader = chunk.Get(&magic, 0) > 0 && magic == kChunkMagic && chunk.Get(&version, 4) > 0;

  if (hasHeader && isBank && version > kLastProgramChunkVersion)
  {
    // Recalls the current slot itself, which also updates the editor.
    if (mPlug->UnserializePresets(chunk, kChunkHeaderSize) < 0)
      return false;
    mPlug->ModifyCurrentPreset();
    return true;
  }

  if (mPlug->UnserializeStateOrUndo(chunk, hasHeader ? kChunkHeaderSize : 0) < 0)
    return false;
  mPlug->ModifyCurrentPreset();
  mPlug->OnRestoreState();
  return true;
}

bool HostInterface::GetVST3State(IByteChunk& stream) const
{
  if (!mPlug->SerializeState(stream))
    return false;
  const int32_t bypass = GetHostBypass() ? 1 : 0;
  stream.Put(&bypass);
  return true;
}

bool HostInterface::SetVST3State(const IByteChunk& stream)
{
  const int pos = mPlug->UnserializeStateOrUndo(stream, 0);
  if (pos < 0)
    return false;
  int32_t bypass = 0;
  // The bypass word is read where the state ended. A stream too short for it keeps the bypass as
  // it is and sends no values.
  if (stream.Get(&bypass, pos) > 0)
  {
    SetHostBypass(bypass != 0);
    mPlug->SendCurrentParamValuesFromDelegate();
  }
  return true;
}

}  // namespace iplug
