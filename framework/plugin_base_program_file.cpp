/*
 * Saves and loads VST 2 program files. Saving puts a chunk header in front of the state and hands
 * it to BuildProgramFile. Loading parses with ParseProgramFile and applies either the chunk or the
 * normalised values. It then stores the result in the current preset slot and recalls it from
 * there.
 */
#include <cmath>
#include <cstring>

#include "framework/chunk_header.h"
#include "framework/file_io.h"
#include "framework/plugin_base.h"
#include "framework/program_file.h"

namespace iplug {

namespace {

// Far above any real program file; keeps a stray huge file from being read in.
constexpr std::size_t kMaxProgramFileBytes = 64u << 20;

}  // namespace

bool IPluginBase::SavePresetAsFXP(const char* path) const
{
  IByteChunk chunk;
  // LoadPresetFromFXPData looks for this magic to skip the header, so the state that follows is
  // read from after it.
  chunk.Put(&kChunkMagic);
  chunk.Put(&kChunkVersion);
  SerializeState(chunk);
  const std::vector<uint8_t> file =
    BuildProgramFile(GetUniqueID(), GetPluginVersion(true), NParams(), GetPresetName(GetCurrentPresetIdx()),
                     chunk.GetData(), static_cast<std::size_t>(chunk.Size()));
  return WriteFileReplacing(path, file.data(), file.size());
}

bool IPluginBase::LoadPresetFromFXP(const char* path)
{
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, kMaxProgramFileBytes))
    return false;
  return LoadPresetFromFXPData(bytes.data(), bytes.size());
}

bool IPluginBase::LoadPresetFromFXPData(const uint8_t* data, std::size_t size)
{
  const std::optional<ProgramFile> file = ParseProgramFile(data, size, GetUniqueID());
  if (!file)
    return false;

  if (file->kind == ProgramFile::Kind::kChunk)
  {
    const IByteChunk chunk(file->chunk.data(), static_cast<int>(file->chunk.size()));
    int32_t magic = 0;
    // Chunks that do not start with the magic are read as bare state from position 0.
    const int startPos = (chunk.Get(&magic, 0) > 0 && magic == kChunkMagic) ? kChunkHeaderSize : 0;
    if (UnserializeStateOrUndo(chunk, startPos) < 0)
      return false;
  }
  else
  {
    // One value per parameter; a shorter list is a file cut short.
    if (file->values.size() < static_cast<std::size_t>(NParams()))
      return false;
    for (int i = 0; i < NParams(); ++i)
    {
      const double normalized = file->values[static_cast<std::size_t>(i)];
      // Non-finite values leave their parameter unchanged, and values beyond NParams are ignored.
      if (std::isfinite(normalized))
        GetParam(i)->SetNormalized(normalized);
    }
    OnParamReset(kPresetRecall);
  }

  if (!GetPreset(GetCurrentPresetIdx()))
    return true;  // no preset slots to keep it in
  // An empty name in the file keeps the slot's current name; RestorePreset then reads the stored
  // slot back and notifies the editor.
  ModifyCurrentPreset(file->programName.empty() ? nullptr : file->programName.c_str());
  return RestorePreset(GetCurrentPresetIdx());
}

}  // namespace iplug
