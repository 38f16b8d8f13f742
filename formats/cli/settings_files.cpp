/*
 * Reads, checks and writes the plug-in's settings files: state chunks and .fxp program files.
 * Loading reads the file with a size cap and checks the bytes here before the plug-in sees them;
 * any problem throws a RuntimeFailure that names the file. Saving asks the host for its current
 * chunk. For a program file, that chunk is wrapped with the plug-in's id, version, parameter count
 * and current program name.
 */
#include "formats/cli/settings_files.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "formats/cli/cli_error.h"
#include "framework/byte_chunk.h"
#include "framework/chunk_header.h"
#include "framework/file_io.h"
#include "framework/host_interface.h"
#include "framework/program_file.h"

namespace tlcli {

namespace {

// Far above any real state or program file.
constexpr std::size_t kMaxSettingsFileBytes = 16u << 20;

std::vector<uint8_t> ReadSettingsFile(const std::string& path, const std::string& what)
{
  std::vector<uint8_t> bytes;
  // errno is cleared first, so a read failure that sets no errno gets the generic reason instead
  // of a stale system error.
  errno = 0;
  if (!iplug::ReadFileBytes(path.c_str(), bytes, kMaxSettingsFileBytes))
  {
    const std::string reason = errno ? std::strerror(errno) : "not a regular file, or too large";
    throw RuntimeFailure("cannot read " + what + " '" + path + "': " + reason);
  }
  if (bytes.empty())
    throw RuntimeFailure(what + " '" + path + "' is empty");
  return bytes;
}

// Reads four bytes as a little-endian signed 32-bit value; e.g. bytes 10 00 00 00 give 16.
int32_t LittleEndianInt(const uint8_t* at)
{
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                              (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24));
}

std::string CheckJsonState(const std::string& text)
{
  // Parsing without exceptions returns a discarded value for bad text, which becomes a message
  // instead of a throw.
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded())
    return "its text is not JSON";
  if (!root.is_object() || !root.contains("params") || !root["params"].is_array())
    return "it has no \"params\" list";
  // Every entry must be an object with a string name and a numeric value; the first entry that is
  // not stops the check.
  for (const auto& entry : root["params"])
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("value") ||
        !entry["value"].is_number())
      return "an entry of \"params\" is not a name with a number value";
  return {};
}

// The current program takes the file's name; a file without one leaves the
// program's name as it was.
void KeepProgramName(iplug::HostInterface& host, const iplug::ProgramFile& file)
{
  if (!file.programName.empty())
    host.SetProgramName(file.programName);
}

}  // namespace

std::string CheckStateChunk(const uint8_t* data, std::size_t size, int nParams)
{
  // The plain form is tried only when the size is exactly eight bytes per parameter; e.g. 12
  // parameters need 96 bytes.
  if (size == static_cast<std::size_t>(nParams) * sizeof(double))
  {
    // The plain form: one little-endian double per parameter.
    bool finite = true;
    for (int i = 0; i < nParams && finite; ++i)
    {
      uint64_t bits = 0;
      // The eight bytes are assembled from the last to the first, so the first byte ends up
      // lowest, and the bits are then copied into a double; the loop stops at the first non-finite
      // value.
      for (int b = 7; b >= 0; --b)
        bits = (bits << 8) | data[static_cast<std::size_t>(i) * 8 + static_cast<std::size_t>(b)];
      double value = 0.0;
      std::memcpy(&value, &bits, sizeof(value));
      finite = std::isfinite(value);
    }
    // A chunk of plain size holding a NaN or infinity is not refused here: it falls through and is
    // checked as the length-prefixed JSON form.
    if (finite)
      return {};
  }
  if (size < 4)
    return "it is too short";
  const int32_t length = LittleEndianInt(data);
  // The length prefix must cover exactly the rest of the bytes; e.g. 104 bytes need a length of
  // 100, so trailing bytes are refused.
  if (length < 0 || static_cast<std::size_t>(length) != size - 4)
    return "its length field (" + std::to_string(length) + ") does not match its " + std::to_string(size - 4) +
           " bytes of text";
  return CheckJsonState(std::string(reinterpret_cast<const char*>(data) + 4, static_cast<std::size_t>(length)));
}

void LoadStateFile(iplug::HostInterface& host, const std::string& path)
{
  const std::vector<uint8_t> bytes = ReadSettingsFile(path, "state file");
  const std::string problem = CheckStateChunk(bytes.data(), bytes.size(), host.NParams());
  if (!problem.empty())
    throw RuntimeFailure("'" + path + "' is not a TavrikLumeq state: " + problem);
  // Only bytes that passed the check reach the plug-in.
  const iplug::IByteChunk chunk(bytes.data(), static_cast<int>(bytes.size()));
  if (!host.SetStateChunk(chunk))
    throw RuntimeFailure("TavrikLumeq did not accept the state in '" + path + "'");
}

void LoadProgramFile(iplug::HostInterface& host, const std::string& path)
{
  const std::vector<uint8_t> bytes = ReadSettingsFile(path, "program file");
  const auto file = iplug::ParseProgramFile(bytes.data(), bytes.size(), host.Plug().GetUniqueID());
  if (!file)
    throw RuntimeFailure("'" + path + "' is not a TavrikLumeq program file (.fxp)");

  // A parameter list needs at least one value per parameter, each in 0..1, and the negated test
  // also refuses NaN. Every value is checked before the first is set, so a bad file changes
  // nothing; extra values are ignored.
  if (file->kind == iplug::ProgramFile::Kind::kParams)
  {
    const int n = host.NParams();
    if (file->values.size() < static_cast<std::size_t>(n))
      throw RuntimeFailure("'" + path + "' is not a TavrikLumeq program file: it holds " +
                           std::to_string(file->values.size()) + " parameter values, not " + std::to_string(n));
    for (int i = 0; i < n; ++i)
    {
      const float value = file->values[static_cast<std::size_t>(i)];
      if (!(value >= 0.0f && value <= 1.0f))
        throw RuntimeFailure("'" + path + "' is not a TavrikLumeq program file: a parameter value is out of 0..1");
    }
    for (int i = 0; i < n; ++i)
      host.SetParameterNormalized(i, file->values[static_cast<std::size_t>(i)]);
    KeepProgramName(host, *file);
    return;
  }

  // The chunk is the framework's header and the state, or the state alone.
  const std::vector<uint8_t>& chunk = file->chunk;
  // A chunk that starts with the framework's magic has its header skipped for the check, but the
  // whole chunk, header included, goes to SetProgramChunk.
  std::size_t stateStart = 0;
  if (chunk.size() >= static_cast<std::size_t>(iplug::kChunkHeaderSize) &&
      LittleEndianInt(chunk.data()) == iplug::kChunkMagic)
    stateStart = iplug::kChunkHeaderSize;
  const std::string problem = CheckStateChunk(chunk.data() + stateStart, chunk.size() - stateStart, host.NParams());
  if (!problem.empty())
    throw RuntimeFailure("'" + path + "' is not a TavrikLumeq program file: its state is damaged: " + problem);
  if (!host.SetProgramChunk(iplug::IByteChunk(chunk.data(), static_cast<int>(chunk.size()))))
    throw RuntimeFailure("TavrikLumeq did not accept the program in '" + path + "'");
  KeepProgramName(host, *file);
}

std::vector<uint8_t> StateFileBytes(const iplug::HostInterface& host)
{
  iplug::IByteChunk chunk;
  host.GetStateChunk(chunk);
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

std::vector<uint8_t> ProgramFileBytes(const iplug::HostInterface& host)
{
  iplug::IByteChunk chunk;
  host.GetProgramChunk(chunk);
  const iplug::IPlug& plug = host.Plug();
  return iplug::BuildProgramFile(plug.GetUniqueID(), plug.GetPluginVersion(true), host.NParams(),
                                 host.GetProgramName(host.GetProgram()), chunk.GetData(),
                                 static_cast<std::size_t>(chunk.Size()));
}

}  // namespace tlcli
