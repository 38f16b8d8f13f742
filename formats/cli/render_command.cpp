/*
 * Runs one render: it checks the written paths, opens the plug-in, applies preset, program, state
 * and single settings, then streams INPUT through the plug-in block by block into OUTPUT. OUTPUT
 * and the saved settings files are each written through a ReplacingFile, and the commits come only
 * after the last block and the writer's close. A throw before then discards every temporary file
 * and leaves the destinations as they were. RunRenderCommand turns the returned summary into
 * warnings and a speed line.
 */
#include "formats/cli/render_command.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "formats/cli/audio_file.h"
#include "formats/cli/cli_error.h"
#include "formats/cli/interrupt.h"
#include "formats/cli/param_settings.h"
#include "formats/cli/plugin_instance.h"
#include "formats/cli/presets.h"
#include "formats/cli/progress_bar.h"
#include "formats/cli/replacing_file.h"
#include "formats/cli/settings_files.h"

namespace tlcli {

namespace {

// Same file: the same inode, or the same canonical path (for names that do not exist yet).
bool SameFile(const std::string& a, const std::string& b)
{
  // When both paths exist, device and inode are compared, which catches hard links and different
  // spellings of one file.
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // Otherwise canonical paths are compared; weakly_canonical resolves only the existing prefix, so
  // a file not yet created can still match. A canonicalization error counts as different.
  std::error_code error;
  const auto ca = std::filesystem::weakly_canonical(a, error);
  if (error)
    return false;
  const auto cb = std::filesystem::weakly_canonical(b, error);
  return !error && ca == cb;
}

// Nothing written may be INPUT, and no two written files may coincide.
void CheckDistinctPaths(const RenderOptions& options)
{
  // Each entry pairs the option's name, used in messages, with its path; the optional saves join
  // only when given.
  std::vector<std::pair<std::string, std::string>> written{{"OUTPUT", options.output}};
  if (options.saveState)
    written.emplace_back("--save-state", *options.saveState);
  if (options.saveFxp)
    written.emplace_back("--save-fxp", *options.saveFxp);

  // Each written path is checked against INPUT and against every later written path, so each pair
  // is tested once; the first clash throws a UsageError.
  for (std::size_t i = 0; i < written.size(); ++i)
  {
    const auto& [role, path] = written[i];
    if (SameFile(path, options.input))
      throw UsageError(role + " '" + path + "' is the same file as INPUT; choose another name");
    for (std::size_t j = i + 1; j < written.size(); ++j)
      if (SameFile(path, written[j].second))
        throw UsageError(role + " and " + written[j].first + " name the same file '" + path + "'");
  }
}

// Everything the command line names, checked before any file is touched.
struct ResolvedSettings
{
  std::optional<int> factoryPreset;
  std::optional<std::string> programFile;  // --fxp or the user preset's file
  std::vector<ParamSetting> settings;
};

// Parses and looks up everything before anything is applied, so a bad preset name or setting fails
// without changing the plug-in. When both a user preset and --fxp are given, --fxp wins because it
// is assigned last.
ResolvedSettings Resolve(const iplug::HostInterface& host, const RenderOptions& options)
{
  ResolvedSettings resolved;
  if (options.preset)
    resolved.factoryPreset = FindFactoryPreset(host, *options.preset);
  if (options.userPreset)
    resolved.programFile = UserPresetPath(SettingsFolder(host), *options.userPreset);
  if (options.fxp)
    resolved.programFile = *options.fxp;
  for (const std::string& text : options.settings)
    resolved.settings.push_back(ParseSetting(host, text));
  return resolved;
}

// The order matters: factory preset, then program file, then state file, then single settings, so
// each later step overrides what the earlier ones set.
void ApplySettings(iplug::HostInterface& host, const ResolvedSettings& resolved, const RenderOptions& options)
{
  if (resolved.factoryPreset && !host.SetProgram(*resolved.factoryPreset))
    throw RuntimeFailure("TavrikLumeq could not recall the preset \"" + *options.preset + "\"");
  if (resolved.programFile)
    LoadProgramFile(host, *resolved.programFile);
  if (options.state)
    LoadStateFile(host, *options.state);
  for (const ParamSetting& setting : resolved.settings)
    ApplySetting(host, setting);
}

// Returns null when no path was asked for; otherwise the bytes go into the temporary file now but
// reach the path only on Commit.
std::unique_ptr<ReplacingFile> PrepareSettingsFile(const std::optional<std::string>& path,
                                                   const std::vector<uint8_t>& bytes)
{
  if (!path)
    return nullptr;
  auto file = std::make_unique<ReplacingFile>(*path);
  file->WriteAll(bytes.data(), bytes.size());
  return file;
}

}  // namespace

RenderSummary RenderFile(const RenderOptions& options)
{
  // The start time covers the whole command, so wallSeconds includes opening, reading and writing
  // files.
  const auto start = std::chrono::steady_clock::now();
  CheckDistinctPaths(options);
  // The extension alone is a usage error; the sample format needs INPUT.
  OutputFormatFor(options.output, 0, 1, 48000);

  std::unique_ptr<iplug::HostInterface> host = OpenTavrikLumeq();
  const ResolvedSettings resolved = Resolve(*host, options);
  ApplySettings(*host, resolved, options);

  // INPUT is opened only after the settings are applied, so a settings error is reported before
  // any audio file is read.
  AudioReader reader(options.input, "INPUT");
  const int channels = reader.Channels();
  const int outputFormat = OutputFormatFor(options.output, reader.Format(), channels, reader.SampleRate());

  // Temporary files first, so an unwritable destination fails before the work.
  auto stateFile = PrepareSettingsFile(options.saveState, StateFileBytes(*host));
  // The state and program bytes are taken after every setting is applied and before any audio
  // runs, so they record the settings the render used.
  auto programFile = PrepareSettingsFile(options.saveFxp, ProgramFileBytes(*host));
  ReplacingFile outputFile(options.output);
  AudioWriter writer(outputFile, outputFormat, reader.SampleRate(), channels);

  // The plug-in is set up for the same block size the buffers below are sized to, and Read is
  // never asked for more frames than that.
  if (!host->SetupProcessing(reader.SampleRate(), options.blockSize))
    throw RuntimeFailure("TavrikLumeq could not be set up for " + std::to_string(reader.SampleRate()) + " Hz");

  // One buffer per channel for input and for output; the pointer arrays are what ProcessDouble and
  // Write take, and they stay valid because the vectors are never resized afterwards.
  const auto blockFrames = static_cast<std::size_t>(options.blockSize);
  std::vector<std::vector<double>> input(static_cast<std::size_t>(channels), std::vector<double>(blockFrames));
  std::vector<std::vector<double>> output(input);
  std::vector<double*> inputPtrs;
  std::vector<double*> outputPtrs;
  for (int c = 0; c < channels; ++c)
  {
    inputPtrs.push_back(input[static_cast<std::size_t>(c)].data());
    outputPtrs.push_back(output[static_cast<std::size_t>(c)].data());
  }

  RenderSummary summary;
  summary.sampleRate = reader.SampleRate();
  summary.channels = channels;
  ProgressBar progress(reader.Frames(), !options.quiet);
  // Read returns the number of frames it filled, up to blockSize, and zero ends the loop; a short
  // last block is processed and written with only its own frame count.
  while (const int frames = reader.Read(inputPtrs.data(), options.blockSize))
  {
    host->ProcessDouble(inputPtrs.data(), channels, outputPtrs.data(), channels, frames);
    writer.Write(outputPtrs.data(), frames);
    summary.frames += frames;
    progress.Update(summary.frames);
    // Checked after each block, so an interrupt throws between blocks and the uncommitted files
    // are discarded.
    ThrowIfInterrupted();
  }
  // Clears the bar before any error or summary text is printed.
  progress.Finish();
  // Empty input fails here, before any commit, so OUTPUT stays as it was.
  if (summary.frames == 0)
    throw RuntimeFailure("INPUT '" + options.input + "' holds no audio");

  // Close runs before any Commit, so a failure while finishing the audio still leaves every
  // destination untouched.
  writer.Close();
  summary.clippedSamples = writer.ClippedSamples();
  summary.promisedFrames = reader.PromisedFrames();
  summary.nonFiniteSamples = reader.NonFiniteSamples();
  outputFile.Commit();
  if (stateFile)
    stateFile->Commit();
  if (programFile)
    programFile->Commit();
  summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return summary;
}

int RunRenderCommand(const RenderOptions& options)
{
  const RenderSummary summary = RenderFile(options);
  // What is wrong with INPUT is said even with -q: the output is complete
  // for what INPUT holds, so the status stays 0.
  if (summary.frames < summary.promisedFrames)
    std::fprintf(stderr, "warning: input ended after %lld of %lld frames: '%s' is shorter than its header says; "
                 "the output holds the frames that were there\n",
                 static_cast<long long>(summary.frames), static_cast<long long>(summary.promisedFrames),
                 options.input.c_str());
  // Non-finite input samples are reported even with -q, like the short-input warning.
  if (summary.nonFiniteSamples > 0)
    std::fprintf(stderr, "warning: input holds %lld samples that are not finite numbers (NaN or infinity) in '%s'\n",
                 static_cast<long long>(summary.nonFiniteSamples), options.input.c_str());
  // Quiet mode stops here, so the clipping warning and the summary line appear only without -q.
  if (options.quiet)
    return kExitOk;
  if (summary.clippedSamples > 0)
    std::fprintf(stderr, "warning: %lld samples went past full scale and were clipped in '%s'\n",
                 static_cast<long long>(summary.clippedSamples), options.output.c_str());
  // Speed is rendered seconds over wall seconds; e.g. 96000 frames at 48000 Hz is 2 s, rendered in
  // 0.5 s, which prints 4.0x. A zero wall time prints 0.0x.
  const double seconds = static_cast<double>(summary.frames) / summary.sampleRate;
  const double speed = summary.wallSeconds > 0.0 ? seconds / summary.wallSeconds : 0.0;
  // Any channel count other than 1 is printed as stereo.
  std::printf("rendered %.2f s of %s %d Hz audio in %.2f s: %.1fx real time\n", seconds,
              summary.channels == 1 ? "mono" : "stereo", summary.sampleRate, summary.wallSeconds, speed);
  return kExitOk;
}

}  // namespace tlcli
