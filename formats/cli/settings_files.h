#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iplug {
class HostInterface;
}

namespace tlcli {

// Checks that bytes hold one state chunk and nothing else: the length-prefixed
// JSON form with a "params" list of name/value entries, or the plain form of
// one finite double per parameter. Returns an empty text when they do, else
// what is wrong. The plug-in itself would read almost anything through its
// plain-form fallback, so a host has to refuse a damaged file before handing
// it over.
std::string CheckStateChunk(const uint8_t* data, std::size_t size, int nParams);

// Loads a state file (as --state takes it) into the plug-in; throws CliError
// (runtime) for an unreadable or malformed file, leaving the plug-in untouched.
void LoadStateFile(iplug::HostInterface& host, const std::string& path);
// Loads a program file (".fxp", as --fxp and user presets are) the way a VST 2
// host does: the chunk goes in as a program chunk, a parameter list as host
// parameter sets, and the current program takes the file's program name.
// Throws CliError (runtime) as LoadStateFile.
void LoadProgramFile(iplug::HostInterface& host, const std::string& path);

// The current settings in the plug-in's own formats.
std::vector<uint8_t> StateFileBytes(const iplug::HostInterface& host);
std::vector<uint8_t> ProgramFileBytes(const iplug::HostInterface& host);

}  // namespace tlcli
