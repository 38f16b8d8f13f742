#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

namespace tlcli {

class ReplacingFile;

// Reads an audio file block by block into planar doubles in -1..1.
// Integer PCM is read as whole numbers and scaled by a power of two, so that
// writing it back at the same depth gives the same samples.
class AudioReader
{
public:
  // Throws CliError (runtime) for a file that is missing, unreadable, empty
  // or has more than two channels. `role` names the file in messages ("INPUT").
  AudioReader(const std::string& path, const std::string& role);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int SampleRate() const { return mSampleRate; }
  int Channels() const { return mChannels; }
  int64_t Frames() const { return mFrames; }
  // What the header promises; more than Frames() for a file cut short.
  int64_t PromisedFrames() const { return mPromisedFrames; }
  int Format() const { return mFormat; }  // libsndfile's major | subtype
  // NaN and infinite samples read so far (only float formats can hold them).
  int64_t NonFiniteSamples() const { return mNonFinite; }

  // Reads up to maxFrames frames into one buffer per channel; 0 at the end.
  int Read(double* const* channels, int maxFrames);

private:
  std::string mPath;
  sf_private_tag* mFile = nullptr;
  int mSampleRate = 0;
  int mChannels = 0;
  int64_t mFrames = 0;
  int64_t mPromisedFrames = 0;
  int mFormat = 0;
  int64_t mNonFinite = 0;
  bool mReadAsInt = false;
  std::vector<int> mIntBuffer;
  std::vector<double> mDoubleBuffer;
};

// Writes planar doubles into a ReplacingFile's temporary file. Integer PCM is
// rounded to the nearest step and clipped to full scale; float formats keep
// every value.
class AudioWriter
{
public:
  AudioWriter(ReplacingFile& file, int format, int sampleRate, int channels);
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  void Write(const double* const* channels, int frames);
  // Completes the file's header; the ReplacingFile is committed afterwards.
  void Close();
  // Samples that did not fit the integer format and were clipped.
  int64_t ClippedSamples() const { return mClipped; }

private:
  std::string mPath;
  sf_private_tag* mFile = nullptr;
  int mChannels = 0;
  int mIntBits = 0;  // 8, 16, 24 or 32 for integer PCM, else 0
  int64_t mClipped = 0;
  std::vector<int> mIntBuffer;
  std::vector<double> mDoubleBuffer;
};

// The libsndfile format for OUTPUT: the major format from its extension (wav,
// aif, aiff, flac, ogg), the sample format from the input's where that major
// format takes it. Throws CliError (usage) for an unknown extension.
int OutputFormatFor(const std::string& outputPath, int inputFormat, int channels, int sampleRate);

// "WAV 32-bit float" and the like, for messages.
std::string DescribeFormat(int format);

// Reads a whole file (tests and the demo's measurement).
struct AudioData
{
  int sampleRate = 0;
  int format = 0;
  std::vector<std::vector<double>> channels;
  int64_t Frames() const { return channels.empty() ? 0 : static_cast<int64_t>(channels[0].size()); }
};
AudioData ReadWholeFile(const std::string& path);

// Writes a whole file atomically (fixtures and the demo's files).
void WriteWholeFile(const std::string& path, const AudioData& audio);

}  // namespace tlcli
