#pragma once

#include <string>
#include <vector>

class ResonanceSuppressor;

namespace tl {

// The JSON payloads the plug-in sends to its editor page. Every text is the
// JSON library's compact form (keys in ascending byte order). Bytes that are
// not valid UTF-8 in a name are written as U+FFFD, so writing never fails.

// Plug-in information (kMsgTagPlugInfo).
struct PlugInfo
{
  std::string buildDate;  // the compiler's __DATE__ form, "Apr 16 2024"
  std::string copyright;
  int dark = 0;  // colour mode as held, unchecked
  std::vector<std::string> factoryPresets;  // preset slot names in slot order
  int height = 0;  // configured editor size, not the current one
  std::string manufacturer;
  std::string name;
  std::string trackname;
  std::string version;
  int width = 0;
};
std::string WritePlugInfo(const PlugInfo& info);

// User preset list (kMsgTagUserPresetList): a JSON array of the names.
std::string WriteUserPresetList(const std::vector<std::string>& names);

// Analyser frame (kMsgTagAnalyserFrame): one value per frequency in each curve.
struct AnalyserFrame
{
  std::vector<double> eq;
  std::vector<double> filters;
  std::vector<double> freqs;
  std::vector<double> raw;
  std::vector<double> smooth;
};

inline constexpr int kAnalyserPoints = 256;
inline constexpr double kAnalyserLowHz = 20.0;
inline constexpr double kAnalyserHighHz = 20000.0;

// The frequency list anew, then the raw, smooth, filters and eq curves, in
// that order, each from its own copy of the list.
AnalyserFrame SampleAnalyserFrame(ResonanceSuppressor& engine);
// Values exactly as sampled; a value that is not finite is written as null.
std::string WriteAnalyserFrame(const AnalyserFrame& frame);

}  // namespace tl
