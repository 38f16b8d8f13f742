/*
 * Reads and writes audio through libsndfile for the command line, converting between its
 * interleaved buffers and planar doubles. AudioReader vets the file with stat and libsndfile, then
 * Read de-interleaves blocks and scales integer PCM by 2^31. AudioWriter writes into a
 * ReplacingFile's descriptor, quantises integer formats itself and counts clips; Close must run
 * before that file is committed. OutputFormatFor picks the format, and the whole-file helpers wrap
 * both classes; failures are thrown as CliError.
 */
#include "formats/cli/audio_file.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "formats/cli/cli_error.h"
#include "formats/cli/header_frames.h"
#include "formats/cli/replacing_file.h"

namespace tlcli {

namespace {

constexpr int kMaxChannels = 2;

// Bits of an integer PCM sample format, 0 for any other.
int IntegerBits(int format)
{
  // Signed and unsigned 8-bit both give 8; the sign matters only to OutputFormatFor's candidate
  // list.
  switch (format & SF_FORMAT_SUBMASK)
  {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 8;
    case SF_FORMAT_PCM_16:
      return 16;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
      return 32;
    default:
      return 0;
  }
}

bool IsFloatFormat(int format)
{
  const int sub = format & SF_FORMAT_SUBMASK;
  return sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
}

// libsndfile hands integer PCM to sf_readf_int left-justified in 32 bits.
constexpr double kIntScale = 2147483648.0;

// Lower-cased so "OUT.WAV" matches ".wav"; a name with no extension gives an empty string, which
// OutputFormatFor rejects.
std::string LowerExtension(const std::string& path)
{
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool FormatWorks(int format, int channels, int sampleRate)
{
  // sf_format_check only validates the combination; no file is opened.
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  return sf_format_check(&info) != 0;
}

}  // namespace

AudioReader::AudioReader(const std::string& path, const std::string& role) : mPath(path)
{
  // stat runs first so a missing path or a folder gets its own message. The empty-file check
  // applies only to regular files, so pipes and devices go on to sf_open.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    throw RuntimeFailure("cannot read " + role + " '" + path + "': " + std::strerror(errno));
  if (S_ISDIR(status.st_mode))
    throw RuntimeFailure("cannot read " + role + " '" + path + "': it is a folder");
  if (S_ISREG(status.st_mode) && status.st_size == 0)
    throw RuntimeFailure(role + " '" + path + "' is empty");

  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile)
    throw RuntimeFailure("cannot read " + role + " '" + path + "' as audio: " + sf_strerror(nullptr));

  mSampleRate = info.samplerate;
  mChannels = info.channels;
  mFrames = info.frames;
  mFormat = info.format;
  // Each check after sf_open closes the handle itself, since the destructor does not run when the
  // constructor throws.
  if (mChannels > kMaxChannels)
  {
    sf_close(mFile);
    mFile = nullptr;
    throw RuntimeFailure("TavrikLumeq processes mono or stereo; " + role + " has " + std::to_string(mChannels) +
                         " channels");
  }
  if (mChannels < 1 || mSampleRate < 1)
  {
    sf_close(mFile);
    mFile = nullptr;
    throw RuntimeFailure("cannot read " + role + " '" + path + "': no channels or no sample rate");
  }
  if (mFrames <= 0)
  {
    sf_close(mFile);
    mFile = nullptr;
    throw RuntimeFailure(role + " '" + path + "' holds no audio");
  }
  mReadAsInt = IntegerBits(mFormat) > 0;
  // A HeaderFrameCount with no value counts as 0, so PromisedFrames is never below Frames.
  mPromisedFrames = std::max(mFrames, HeaderFrameCount(path, mFormat, mChannels).value_or(0));
}

AudioReader::~AudioReader()
{
  if (mFile)
    sf_close(mFile);
}

int AudioReader::Read(double* const* channels, int maxFrames)
{
  // The scratch buffers hold interleaved frames; they grow to the largest request and are reused
  // across calls.
  const auto samples = static_cast<std::size_t>(maxFrames) * static_cast<std::size_t>(mChannels);
  sf_count_t got = 0;
  if (mReadAsInt)
  {
    mIntBuffer.resize(samples);
    got = sf_readf_int(mFile, mIntBuffer.data(), maxFrames);
    // A 16-bit sample of 16384 arrives as 16384 << 16 = 1073741824 and becomes 0.5.
    for (sf_count_t i = 0; i < got; ++i)
      for (int c = 0; c < mChannels; ++c)
        channels[c][i] = mIntBuffer[static_cast<std::size_t>(i * mChannels + c)] / kIntScale;
  }
  else
  {
    mDoubleBuffer.resize(samples);
    got = sf_readf_double(mFile, mDoubleBuffer.data(), maxFrames);
    for (sf_count_t i = 0; i < got; ++i)
      for (int c = 0; c < mChannels; ++c)
      {
        const double sample = mDoubleBuffer[static_cast<std::size_t>(i * mChannels + c)];
        mNonFinite += std::isfinite(sample) ? 0 : 1;
        channels[c][i] = sample;
      }
  }
  // A short count with no library error marks the end of the file; returning 0 there is the end
  // signal that callers loop on.
  if (got < maxFrames && sf_error(mFile) != SF_ERR_NO_ERROR)
    throw RuntimeFailure("cannot read '" + mPath + "': " + sf_strerror(mFile));
  return static_cast<int>(got);
}

AudioWriter::AudioWriter(ReplacingFile& file, int format, int sampleRate, int channels)
  : mPath(file.Path()), mChannels(channels), mIntBits(IntegerBits(format))
{
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  // SF_FALSE leaves the descriptor open when libsndfile closes, because it belongs to the
  // ReplacingFile.
  mFile = sf_open_fd(file.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!mFile)
    throw RuntimeFailure("cannot write '" + mPath + "' as " + DescribeFormat(format) + ": " + sf_strerror(nullptr));
  // For formats that are neither integer PCM nor float, libsndfile clips the doubles itself;
  // integer PCM is clipped in Write instead.
  if (!mIntBits && !IsFloatFormat(format))
    sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The peak chunk carries a time stamp; without it the same render gives the same bytes.
  sf_command(mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

AudioWriter::~AudioWriter()
{
  if (mFile)
    sf_close(mFile);
}

void AudioWriter::Write(const double* const* channels, int frames)
{
  const auto samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(mChannels);
  sf_count_t written = 0;
  if (mIntBits)
  {
    // Round to the file's own step and clip there, then left-justify.
    const double scale = std::ldexp(1.0, mIntBits - 1);
    // For 16 bits: scale = 32768, top = 32767 and shift = 16. So 0.5 becomes 16384, while 1.0
    // rounds to 32768, exceeds top, counts one clip and is stored as 32767.
    const double top = scale - 1.0;
    const int shift = 32 - mIntBits;
    mIntBuffer.resize(samples);
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < mChannels; ++c)
      {
        // nearbyint rounds in the current rounding mode, which by default sends halves to even;
        // NaN is stored as 0 but still counted as clipped.
        double q = std::nearbyint(channels[c][i] * scale);
        if (q > top || q < -scale || std::isnan(q))
        {
          ++mClipped;
          q = std::isnan(q) ? 0.0 : std::clamp(q, -scale, top);
        }
        const auto value = static_cast<int64_t>(q);
        // The shift is done on the unsigned form so negative samples shift with defined behaviour;
        // truncating to 32 bits keeps the left-justified pattern.
        mIntBuffer[static_cast<std::size_t>(i * mChannels + c)] =
          static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value) << shift));
      }
    written = sf_writef_int(mFile, mIntBuffer.data(), frames);
  }
  else
  {
    mDoubleBuffer.resize(samples);
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < mChannels; ++c)
        mDoubleBuffer[static_cast<std::size_t>(i * mChannels + c)] = channels[c][i];
    written = sf_writef_double(mFile, mDoubleBuffer.data(), frames);
  }
  if (written != frames)
    throw RuntimeFailure("cannot write '" + mPath + "': " + sf_strerror(mFile));
}

void AudioWriter::Close()
{
  // mFile is cleared before sf_close so the destructor cannot close it a second time, even when
  // this throws.
  SNDFILE* file = mFile;
  mFile = nullptr;
  const int error = sf_close(file);
  if (error != SF_ERR_NO_ERROR)
    throw RuntimeFailure("cannot write '" + mPath + "': " + sf_error_number(error));
}

int OutputFormatFor(const std::string& outputPath, int inputFormat, int channels, int sampleRate)
{
  const std::string ext = LowerExtension(outputPath);
  int major = 0;
  if (ext == ".wav")
    major = SF_FORMAT_WAV;
  else if (ext == ".aif" || ext == ".aiff")
    major = SF_FORMAT_AIFF;
  else if (ext == ".flac")
    major = SF_FORMAT_FLAC;
  else if (ext == ".ogg")
    major = SF_FORMAT_OGG;
  else
    throw UsageError("cannot tell the output format from '" + outputPath +
                     "': name OUTPUT with .wav, .aif, .aiff, .flac or .ogg");

  // The input's own sample format first, then the nearest one the major format takes.
  const int bits = IntegerBits(inputFormat);
  // Candidates are tried in order and zeros are skipped. PCM_U8 input to .aiff tries PCM_U8,
  // PCM_S8, FLOAT, PCM_16; float input to .flac tries FLOAT, PCM_24, PCM_16.
  std::array<int, 4> candidates{inputFormat & SF_FORMAT_SUBMASK, 0, 0, 0};
  if (bits == 8)  // WAV takes only unsigned 8-bit samples, AIFF and FLAC only signed ones
    candidates[1] = candidates[0] == SF_FORMAT_PCM_U8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_U8;
  if (major == SF_FORMAT_FLAC)
    candidates[2] = bits > 0 && bits <= 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24;
  else if (major == SF_FORMAT_OGG)
    candidates[2] = SF_FORMAT_VORBIS;
  else
    candidates[2] = SF_FORMAT_FLOAT;
  candidates[3] = SF_FORMAT_PCM_16;

  // The first candidate that sf_format_check accepts with these channels and this rate wins.
  for (const int sub : candidates)
    if (sub && FormatWorks(major | sub, channels, sampleRate))
      return major | sub;
  throw RuntimeFailure("cannot write '" + outputPath + "': its format does not take " + std::to_string(channels) +
                       " channel(s) at " + std::to_string(sampleRate) + " Hz");
}

std::string DescribeFormat(int format)
{
  std::string text;
  SF_FORMAT_INFO info{};
  info.format = format & SF_FORMAT_TYPEMASK;
  // The major and subtype names are looked up separately and joined with ", "; either may be
  // missing.
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name)
    text = info.name;
  SF_FORMAT_INFO sub{};
  sub.format = format & SF_FORMAT_SUBMASK;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &sub, sizeof(sub)) == 0 && sub.name)
    text += (text.empty() ? "" : ", ") + std::string(sub.name);
  return text.empty() ? "unknown format" : text;
}

AudioData ReadWholeFile(const std::string& path)
{
  AudioReader reader(path, "file");
  AudioData audio;
  audio.sampleRate = reader.SampleRate();
  audio.format = reader.Format();
  audio.channels.assign(static_cast<std::size_t>(reader.Channels()), {});
  constexpr int kBlock = 65536;
  // One 65536-frame scratch block per channel. Each Read's frames are appended until Read returns
  // 0, and reader errors propagate as CliError.
  std::vector<std::vector<double>> block(audio.channels.size(), std::vector<double>(kBlock));
  std::vector<double*> pointers;
  for (auto& channel : block)
    pointers.push_back(channel.data());
  while (const int got = reader.Read(pointers.data(), kBlock))
    for (std::size_t c = 0; c < block.size(); ++c)
      audio.channels[c].insert(audio.channels[c].end(), block[c].begin(), block[c].begin() + got);
  return audio;
}

void WriteWholeFile(const std::string& path, const AudioData& audio)
{
  ReplacingFile file(path);
  const int nChannels = static_cast<int>(audio.channels.size());
  // Every channel must be at least as long as the first, since Frames() counts only channels[0]
  // and Write reads that many frames from each.
  AudioWriter writer(file, audio.format, audio.sampleRate, nChannels);
  std::vector<const double*> pointers;
  for (const auto& channel : audio.channels)
    pointers.push_back(channel.data());
  writer.Write(pointers.data(), static_cast<int>(audio.Frames()));
  // Close completes the header before Commit; an exception from either step leaves Commit
  // unreached.
  writer.Close();
  file.Commit();
}

}  // namespace tlcli
