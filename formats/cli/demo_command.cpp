/*
 * Builds the demo end to end: it synthesises the test signal, writes it as dry.wav, then renders
 * that file twice, once at the defaults and once with "Delta=on". It reads dry.wav and
 * processed.wav back and passes them to MeasureDemo. MeasureDemo builds a power spectrum of each,
 * skipping the settle time. It sums the power in a narrow band around each planted component, and
 * over a broadband range with gaps cut around every resonance and tone partial. The files must
 * exist before each RenderFile call and before the read-back, so the steps run strictly in that
 * order.
 */
#include "formats/cli/demo_command.h"

#include <cstdio>
#include <filesystem>

#include "formats/cli/cli_error.h"
#include "formats/cli/demo_signal.h"
#include "formats/cli/render_command.h"
#include "formats/cli/spectrum_meter.h"

namespace tlcli {

namespace {

// The detection needs one full analysis window and the attack to settle.
constexpr double kSettleSeconds = 1.0;
// The broadband measure spans 100 Hz to 16 kHz, minus the gaps built below.
constexpr double kBroadbandLowHz = 100.0;
constexpr double kBroadbandHighHz = 16000.0;

// Half-width of the band a component's level is summed over: the resonance
// itself and the window's spread, a few bins either side.
double ComponentHalfWidth(double frequency, double binHz) { return std::max(4.0 * binHz, frequency / 40.0); }

// Left out of the broadband measure: wide enough to hold a cut's skirts too.
double GapHalfWidth(double frequency) { return frequency / 6.0; }

}  // namespace

DemoReport MeasureDemo(const AudioData& dry, const AudioData& processed)
{
  const PowerSpectrum drySpectrum(dry, kSettleSeconds);
  const PowerSpectrum processedSpectrum(processed, kSettleSeconds);
  const double binHz = drySpectrum.BinHz();

  DemoReport report;
  // The resonances come first and the fundamental is appended last, which gives the report its row
  // order. The fundamental is partials.front(), the first of the six partials.
  std::vector<PlantedComponent> components = DemoResonances();
  const std::vector<double> partials = DemoTonePartials();
  components.push_back({"tone (fundamental)", partials.front()});
  for (const PlantedComponent& component : components)
  {
    // The half-width is the wider of four bins and frequency/40. At 5200 Hz frequency/40 is 130
    // Hz, so the band is about 5070..5330 Hz unless four bins are wider.
    const double half = ComponentHalfWidth(component.frequency, binHz);
    const double low = component.frequency - half;
    const double high = component.frequency + half;
    report.components.push_back({component.label, component.frequency, drySpectrum.LevelDb(low, high),
                                 processedSpectrum.LevelDb(low, high)});
  }

  // Every resonance and all six partials get a gap of ±frequency/6. For 730 Hz that removes about
  // 608..852 Hz; for the 196 Hz fundamental it removes about 163..229 Hz.
  std::vector<std::pair<double, double>> gaps;
  for (const PlantedComponent& resonance : DemoResonances())
    gaps.emplace_back(resonance.frequency - GapHalfWidth(resonance.frequency),
                      resonance.frequency + GapHalfWidth(resonance.frequency));
  for (const double partial : partials)
    gaps.emplace_back(partial - GapHalfWidth(partial), partial + GapHalfWidth(partial));
  report.broadbandDryDb = drySpectrum.LevelDbExcluding(kBroadbandLowHz, kBroadbandHighHz, gaps);
  report.broadbandProcessedDb = processedSpectrum.LevelDbExcluding(kBroadbandLowHz, kBroadbandHighHz, gaps);
  return report;
}

int RunDemoCommand(const DemoOptions& options)
{
  const std::filesystem::path folder(options.folder);
  std::error_code error;
  // The error_code overload reports failure instead of throwing. The is_directory check catches a
  // path that already exists as a regular file.
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder))
    throw RuntimeFailure("cannot create the folder '" + options.folder + "'" +
                         (error ? ": " + error.message() : ""));

  const std::string dryPath = (folder / "dry.wav").string();
  const std::string processedPath = (folder / "processed.wav").string();
  const std::string deltaPath = (folder / "delta.wav").string();

  // dry.wav must be written first, because both renders read their input from it.
  WriteWholeFile(dryPath, SynthesizeDemoSignal());

  RenderOptions render;
  render.input = dryPath;
  render.output = processedPath;
  render.quiet = true;
  // Only this first render's summary feeds the printout. The second render reuses the same input
  // and quiet flag and changes only the output path and the settings.
  const RenderSummary summary = RenderFile(render);
  render.output = deltaPath;
  render.settings = {"Delta=on"};
  RenderFile(render);

  // Both signals are measured from the written files, so the figures describe what is on disk.
  const DemoReport report = MeasureDemo(ReadWholeFile(dryPath), ReadWholeFile(processedPath));
  // With quiet, the files and the measurement are still produced; only the table is skipped.
  if (options.quiet)
    return kExitOk;

  // Frames over rate gives the length: 480000 frames at 48000 Hz is 10.0 s. The real-time factor
  // prints 0.0 when the wall time is not positive, which avoids a division by zero.
  const double seconds = static_cast<double>(summary.frames) / summary.sampleRate;
  std::printf("TavrikLumeq demo: %.1f s of stereo %d Hz pink noise with three narrow resonances and a\n"
              "harmonic tone, rendered at the default settings (%.1fx real time).\n\n",
              seconds, summary.sampleRate, summary.wallSeconds > 0.0 ? seconds / summary.wallSeconds : 0.0);
  std::printf("  %-20s %10s %10s %10s %10s\n", "component", "frequency", "dry", "processed", "change");
  for (const ComponentLevel& level : report.components)
    std::printf("  %-20s %7.0f Hz %7.1f dB %7.1f dB %+7.1f dB\n", level.label.c_str(), level.frequency, level.dryDb,
                level.processedDb, level.processedDb - level.dryDb);
  std::printf("  %-20s %10s %7.1f dB %7.1f dB %+7.1f dB\n", "broadband noise", "elsewhere", report.broadbandDryDb,
              report.broadbandProcessedDb, report.broadbandProcessedDb - report.broadbandDryDb);
  std::printf("\nLevels in dB relative to a full-scale sine, measured with an FFT from the files\n"
              "(after the first %.0f s, both channels). Files in %s:\n"
              "  dry.wav        the input\n"
              "  processed.wav  TavrikLumeq at its defaults\n"
              "  delta.wav      the same with \"Delta\" on: only what was removed\n",
              kSettleSeconds, options.folder.c_str());
  return kExitOk;
}

}  // namespace tlcli
