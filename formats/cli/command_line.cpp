/*
 * Turns argv into a Command: the first argument picks render, params, presets, demo or help, and
 * the rest go through an ArgCursor to that command's parser. A -h or --help anywhere before "--"
 * wins over everything else. Any argument the parsers cannot take is thrown as a usage CliError.
 */
#include "formats/cli/command_line.h"

#include <charconv>
#include <string_view>

#include "formats/cli/cli_error.h"

namespace tlcli {

namespace {

// Printed text only; the parser does not read it, so an option added to ParseRender must also be
// added here.
constexpr const char* kUsage = R"(Usage:
  tavriklumeq render INPUT OUTPUT [options]
  tavriklumeq params
  tavriklumeq presets
  tavriklumeq demo [DIR]
  tavriklumeq --help

render   processes INPUT (WAV, AIFF, FLAC or Ogg; mono or stereo) through
         TavrikLumeq and writes OUTPUT at the same rate and channel count.
         OUTPUT's extension (.wav .aif .aiff .flac .ogg) picks its format; the
         sample format follows INPUT's where that format takes it.
  --preset NAME        start from a factory preset ("Vocals focus")
  --user-preset NAME   start from a user preset in the settings folder
  --fxp FILE           start from a program file
  --state FILE         start from a state chunk (as --save-state writes it)
  --set NAME=VALUE     set a parameter in its own unit, after any preset;
                       repeatable ("Gain Reduction=80", "Delta=on")
  --save-state FILE    write the settings used as a state chunk
  --save-fxp FILE      write the settings used as a program file
  --block-size N       host block size in frames (default 512, 1..65536)
  -q, --quiet          no progress bar and no summary line
params   lists the 26 parameters: index, name, unit, range, default, step
presets  lists the factory presets, then the user presets
demo     renders ~10 s of built-in test audio at the default settings, writes
         dry.wav, processed.wav and delta.wav into DIR (./tavriklumeq-demo)
         and prints how much each planted resonance was lowered

Exit status: 0 success, 1 failure (files, audio), 2 bad command line.
Settings folder: $XDG_CONFIG_HOME/TavrikLumeq, else $HOME/.config/TavrikLumeq.
)";

// Walks the arguments; "--name=value" and "--name value" are both taken.
class ArgCursor
{
public:
  // The views point into argv, which must outlive the cursor; a start of 2 skips the program and
  // the command name.
  ArgCursor(int argc, const char* const* argv, int start) : mArgs(argv + start, argv + argc) {}

  bool Done() const { return mNext >= mArgs.size(); }
  std::string_view Take() { return mArgs[mNext++]; }
  // Takes the next argument whatever it looks like, so "--fxp --quiet" makes "--quiet" the file
  // name.
  std::string TakeValue(std::string_view option)
  {
    if (Done())
      throw UsageError(std::string(option) + " needs a value");
    return std::string(Take());
  }

private:
  std::vector<std::string_view> mArgs;
  std::size_t mNext = 0;
};

bool IsHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

int ParseBlockSize(const std::string& text)
{
  int value = 0;
  // from_chars rejects leading spaces and '+', and the end check rejects trailing text: "512"
  // passes, while "512k" and "0" fail.
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || ptr != text.data() + text.size() || value < 1 || value > kMaxBlockSize)
    throw UsageError("--block-size takes a whole number from 1 to " + std::to_string(kMaxBlockSize) + ", not '" +
                     text + "'");
  return value;
}

// Used for single-valued options, so a repeat is an error rather than replacing the first value.
void SetOnce(std::optional<std::string>& slot, std::string_view option, std::string value)
{
  if (slot)
    throw UsageError(std::string(option) + " is given twice");
  slot = std::move(value);
}

RenderOptions ParseRender(ArgCursor& args)
{
  RenderOptions options;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  while (!args.Done())
  {
    const std::string_view arg = args.Take();
    // A lone "-" and an empty argument are positional, as is everything after "--".
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-")
    {
      positional.emplace_back(arg);
      continue;
    }
    if (arg == "--")
    {
      optionsEnded = true;
      continue;
    }
    if (arg == "-q" || arg == "--quiet")
    {
      options.quiet = true;
      continue;
    }

    std::string_view name = arg;
    std::optional<std::string> inlineValue;
    // Only long options split, at the first '='. "--set=Delta=on" gives name "--set" and value
    // "Delta=on", while "--quiet=1" reaches the chain below and is unknown.
    if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos)
    {
      name = arg.substr(0, equals);
      inlineValue = std::string(arg.substr(equals + 1));
    }
    // The value is fetched only inside the branch that needs it, so an unknown option never
    // consumes the next argument.
    const auto value = [&] { return inlineValue ? *inlineValue : args.TakeValue(name); };

    // --set and --block-size skip SetOnce: every --set is kept in order, and the last --block-size
    // wins.
    if (name == "--preset")
      SetOnce(options.preset, name, value());
    else if (name == "--user-preset")
      SetOnce(options.userPreset, name, value());
    else if (name == "--fxp")
      SetOnce(options.fxp, name, value());
    else if (name == "--state")
      SetOnce(options.state, name, value());
    else if (name == "--set")
      options.settings.push_back(value());
    else if (name == "--save-state")
      SetOnce(options.saveState, name, value());
    else if (name == "--save-fxp")
      SetOnce(options.saveFxp, name, value());
    else if (name == "--block-size")
      options.blockSize = ParseBlockSize(value());
    else
      throw UsageError("unknown option '" + std::string(arg) + "' for render");
  }

  // Counts are checked after the loop, so an unknown option is reported before a missing OUTPUT.
  if (positional.size() < 2)
    throw UsageError("render needs INPUT and OUTPUT");
  if (positional.size() > 2)
    throw UsageError("render takes one INPUT and one OUTPUT; '" + positional[2] + "' is one too many");
  options.input = positional[0];
  options.output = positional[1];
  if (options.input.empty() || options.output.empty())
    throw UsageError("INPUT and OUTPUT must not be empty");

  // Only the starting sources exclude each other; --set and the save options combine with any of
  // them.
  const int sources = (options.preset ? 1 : 0) + (options.userPreset ? 1 : 0) + (options.fxp ? 1 : 0) +
                      (options.state ? 1 : 0);
  if (sources > 1)
    throw UsageError("give at most one of --preset, --user-preset, --fxp and --state");
  return options;
}

DemoOptions ParseDemo(ArgCursor& args)
{
  DemoOptions options;
  bool haveFolder = false;
  while (!args.Done())
  {
    // "-" counts as an option here and is rejected, and an empty argument is reported as an extra
    // folder.
    const std::string_view arg = args.Take();
    if (arg == "-q" || arg == "--quiet")
      options.quiet = true;
    else if (!arg.empty() && arg[0] == '-')
      throw UsageError("unknown option '" + std::string(arg) + "' for demo");
    else if (haveFolder || arg.empty())
      throw UsageError("demo takes at most one folder");
    else
    {
      options.folder = std::string(arg);
      haveFolder = true;
    }
  }
  return options;
}

void ExpectNoMore(ArgCursor& args, const char* command)
{
  if (!args.Done())
    throw UsageError(std::string(command) + " takes no arguments; got '" + std::string(args.Take()) + "'");
}

}  // namespace

Command ParseCommandLine(int argc, const char* const* argv)
{
  if (argc < 2)
    throw UsageError("no command given");
  // "help" is a command only in first place; elsewhere it is an ordinary argument.
  if (std::string_view(argv[1]) == "help")
    return Command{};
  // The scan starts at argv[1] and stops at "--", so "render -- --help out.wav" parses --help as
  // INPUT.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--")
      break;
    else if (IsHelp(argv[i]))
      return Command{};

  // Command defaults to kHelp, so the two early returns give the help command.
  Command command;
  const std::string_view name = argv[1];
  ArgCursor args(argc, argv, 2);
  if (name == "render")
  {
    command.kind = Command::Kind::kRender;
    command.render = ParseRender(args);
  }
  else if (name == "params")
  {
    command.kind = Command::Kind::kParams;
    ExpectNoMore(args, "params");
  }
  else if (name == "presets")
  {
    command.kind = Command::Kind::kPresets;
    ExpectNoMore(args, "presets");
  }
  else if (name == "demo")
  {
    command.kind = Command::Kind::kDemo;
    command.demo = ParseDemo(args);
  }
  else
  {
    throw UsageError("unknown command '" + std::string(name) + "'");
  }
  return command;
}

const char* UsageText() { return kUsage; }

}  // namespace tlcli
