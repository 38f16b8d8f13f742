#pragma once

#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "formats/cli/audio_file.h"
#include "tests/support/temp_folder.h"

// A fresh folder for one test, used as the settings folder's parent too
// (XDG_CONFIG_HOME points into it), removed with its contents.
class CliTestFolder
{
public:
  CliTestFolder()
  {
    ::setenv("XDG_CONFIG_HOME", File("config").c_str(), 1);
    std::filesystem::create_directories(File("config"));
  }

  const std::filesystem::path& Path() const { return mFolder.Path(); }
  std::string File(const std::string& name) const { return mFolder.File(name); }
  std::string SettingsFolder() const { return File("config/TavrikLumeq"); }

private:
  tl_test::TempFolder mFolder{"tl_cli"};
};

struct CommandResult
{
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Appends text in single quotes for the shell. (Built with appends only: GCC 12
// warns falsely on some string concatenations.)
inline void AppendQuoted(std::string& command, const std::string& text)
{
  command += " '";
  for (const char c : text)
  {
    if (c == '\'')
      command += "'\\''";
    else
      command += c;
  }
  command += "'";
}

// Runs the built command with the given arguments; stdout and stderr go to
// files in the folder.
inline CommandResult RunCli(const CliTestFolder& folder, const std::vector<std::string>& args)
{
  std::string command;
  AppendQuoted(command, TAVRIKLUMEQ_COMMAND);
  for (const auto& arg : args)
    AppendQuoted(command, arg);
  const std::string outPath = folder.File("stdout.txt");
  const std::string errPath = folder.File("stderr.txt");
  command += " >";
  AppendQuoted(command, outPath);
  command += " 2>";
  AppendQuoted(command, errPath);
  command += " </dev/null";
  const int raw = std::system(command.c_str());
  CommandResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

// Noise and a few sines, the same every time.
inline tlcli::AudioData MakeTestAudio(int channels, int sampleRate, double seconds, int format)
{
  tlcli::AudioData audio;
  audio.sampleRate = sampleRate;
  audio.format = format;
  const auto frames = static_cast<std::size_t>(seconds * sampleRate);
  uint32_t state = 12345;
  for (int c = 0; c < channels; ++c)
  {
    std::vector<double> channel(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
      state = state * 1664525u + 1013904223u;
      const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.2;
      const double t = static_cast<double>(i) / sampleRate;
      channel[i] = noise + 0.3 * std::sin(2.0 * 3.14159265358979 * 1000.0 * t) +
                   0.2 * std::sin(2.0 * 3.14159265358979 * (3100.0 + 50.0 * c) * t);
    }
    audio.channels.push_back(std::move(channel));
  }
  return audio;
}

inline void WriteTestAudio(const std::string& path, int channels, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                           int sampleRate = 44100, double seconds = 1.5)
{
  tlcli::WriteWholeFile(path, MakeTestAudio(channels, sampleRate, seconds, format));
}

// A program file of the parameter-list kind ("FxCk"): one big-endian float
// per parameter, normalised, for the plug-in with the unique ID "VezI".
inline std::string ParamListProgramFile(const std::vector<float>& values)
{
  std::string file;
  const auto put = [&file](uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8)
      file += static_cast<char>((word >> shift) & 0xFF);
  };
  file += "CcnK";
  put(static_cast<uint32_t>(48 + 4 * values.size()));
  file += "FxCk";
  put(1);
  put(0x56657A49);  // "VezI"
  put(10100);
  put(static_cast<uint32_t>(values.size()));
  file += std::string("Listed", 6) + std::string(22, '\0');
  for (const float value : values)
  {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    put(bits);
  }
  return file;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}
