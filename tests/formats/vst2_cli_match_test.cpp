// A resonant signal at the default settings is cut by the same amount through
// the VST2 module as through the offline command-line host's render.
#include <sndfile.h>

#include "formats/cli/audio_file.h"
#include "formats/cli/command_line.h"
#include "formats/cli/render_command.h"
#include "tests/formats/vst2_test_support.h"

namespace {

using tl_test::PlanarBuffer;

// Sample rate shared by the signal, the module's Resume and the WAV header, so the module and the
// command-line render both run at 48 kHz.
constexpr double kRate = 48000.0;
// Four seconds of audio; CutDb measures only the second half, from frame 96000 to 192000.
constexpr int kFrames = 4 * 48000;
// One block size for the module's processing, the command-line render and the chunked read in
// ReadWav, so both paths process the signal in the same 512-frame blocks.
constexpr int kBlock = 512;

class Vst2CliMatchTest : public tl_test::Vst2ModuleTest
{
protected:
  // Interleaves the planar channels frame by frame into one vector and writes them as a 32-bit
  // float WAV, because the command-line host takes its input from a file.
  static void WriteFloatWav(const std::string& path, const PlanarBuffer<float>& signal)
  {
    SF_INFO info{};
    info.samplerate = static_cast<int>(kRate);
    info.channels = signal.Channels();
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A gtest ASSERT in a void helper returns from this helper only, so the test goes on and fails
    // later when the render finds no input.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> interleaved;
    // With two channels, frame i becomes interleaved[2i] (channel 0) and interleaved[2i+1]
    // (channel 1).
    for (int i = 0; i < signal.Frames(); ++i)
      for (int c = 0; c < signal.Channels(); ++c)
        interleaved.push_back(signal.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)]);
    // sf_writef_float counts frames, not samples, so the result is compared with Frames().
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), signal.Frames()), signal.Frames());
    sf_close(file);
  }

  // Reads the rendered file in kBlock chunks straight into the planar buffer by moving one write
  // pointer per channel.
  static PlanarBuffer<double> ReadWav(const std::string& path)
  {
    tlcli::AudioReader reader(path, "OUTPUT");
    PlanarBuffer<double> audio(reader.Channels(), static_cast<int>(reader.Frames()));
    // A working copy of the channel pointers: it is advanced after each read, while audio.pointers
    // stay at the channel starts and serve as the base.
    std::vector<double*> pointers = audio.pointers;
    for (int offset = 0; offset < audio.Frames();)
    {
      // A read may return fewer frames than asked, and the loop also ends on 0 or a negative
      // count; after two full reads every pointer sits at base + 1024.
      const int got = reader.Read(pointers.data(), kBlock);
      if (got <= 0)
        break;
      offset += got;
      for (std::size_t c = 0; c < pointers.size(); ++c)
        pointers[c] = audio.pointers[c] + offset;
    }
    return audio;
  }

  // Cut in dB at hz: the wet level minus the dry level over the same window, so a negative value
  // means the processing lowered that frequency.
  template <class Sample>
  static double CutDb(const std::vector<float>& dry, const std::vector<Sample>& wet, double hz)
  {
    // With 192000 dry samples the window runs from 96000 to 192000.
    const std::size_t from = dry.size() / 2;
    return tl_test::LevelDb(wet, kRate, hz, from, dry.size()) - tl_test::LevelDb(dry, kRate, hz, from, dry.size());
  }
};

TEST_F(Vst2CliMatchTest, ResonancesAreCutByTheSameAmountAsThroughTheCommandLineHost)
{
  auto signal = tl_test::ResonantSignal<float>(2, kFrames, kRate, 3);

  auto instance = OpenInstance();
  // The sample rate and block size must be set before ProcessAll runs the instance.
  instance->Resume(kRate, kBlock);
  const auto throughModule = tl_test::ProcessAll(*instance, signal, kBlock);

  const std::string input = sSettings->File("resonant.wav");
  const std::string output = sSettings->File("rendered.wav");
  WriteFloatWav(input, signal);
  // Only the paths, the block size and quiet are set; every other render option keeps its default.
  tlcli::RenderOptions options;
  options.input = input;
  options.output = output;
  options.blockSize = kBlock;
  options.quiet = true;
  tlcli::RenderFile(options);
  const auto throughCli = ReadWav(output);
  // A render of a different length would shift the measuring window, so the comparison stops here.
  ASSERT_EQ(throughCli.Frames(), kFrames);

  for (const double hz : tl_test::kResonanceHz)
  {
    SCOPED_TRACE(hz);
    // Only channel 0 is compared, for the module and for the render alike.
    const double moduleCut = CutDb(signal.data[0], throughModule.data[0], hz);
    const double cliCut = CutDb(signal.data[0], throughCli.data[0], hz);
    EXPECT_LT(moduleCut, -3.0);
    // The module must cut by more than 3 dB, and the two cuts must agree within 0.05 dB.
    EXPECT_NEAR(moduleCut, cliCut, 0.05);
  }
}

}  // namespace
