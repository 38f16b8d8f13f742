#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tlcli {

struct RenderOptions
{
  std::string input;
  std::string output;
  int blockSize = 512;
  // At most one of these four is given.
  std::optional<std::string> preset;
  std::optional<std::string> userPreset;
  std::optional<std::string> fxp;
  std::optional<std::string> state;
  std::vector<std::string> settings;  // "NAME=VALUE", in command-line order
  std::optional<std::string> saveState;
  std::optional<std::string> saveFxp;
  bool quiet = false;
};

struct DemoOptions
{
  std::string folder = "tavriklumeq-demo";
  bool quiet = false;
};

struct Command
{
  enum class Kind
  {
    kHelp,
    kRender,
    kParams,
    kPresets,
    kDemo,
  };
  Kind kind = Kind::kHelp;
  RenderOptions render;
  DemoOptions demo;
};

inline constexpr int kMaxBlockSize = 65536;

// Throws CliError (usage) for anything it cannot take.
Command ParseCommandLine(int argc, const char* const* argv);

const char* UsageText();

}  // namespace tlcli
