// tavriklumeq: the offline command-line host of the TavrikLumeq plug-in.
#include <cstdio>
#include <exception>
#include <new>

#include "formats/cli/cli_error.h"
#include "formats/cli/command_line.h"
#include "formats/cli/demo_command.h"
#include "formats/cli/info_commands.h"
#include "formats/cli/interrupt.h"
#include "formats/cli/render_command.h"

namespace {

int Run(int argc, const char* const* argv)
{
  using tlcli::Command;
  // Parsing may throw a usage CliError. It is caught in main, which adds the help hint.
  const Command command = tlcli::ParseCommandLine(argc, argv);
  switch (command.kind)
  {
    case Command::Kind::kHelp:
      std::fputs(tlcli::UsageText(), stdout);
      return tlcli::kExitOk;
    case Command::Kind::kRender:
      return tlcli::RunRenderCommand(command.render);
    case Command::Kind::kParams:
      return tlcli::RunParamsCommand();
    case Command::Kind::kPresets:
      return tlcli::RunPresetsCommand();
    case Command::Kind::kDemo:
      return tlcli::RunDemoCommand(command.demo);
  }
  // This is reached only when the kind matches none of the cases above.
  return tlcli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
  // The handlers are installed before any work starts, so a signal at any later point only sets
  // the flag instead of ending the process at once.
  tlcli::InstallInterruptHandlers();
  try
  {
    return Run(argc, argv);
  }
  catch (const tlcli::CliError& error)
  {
    std::fprintf(stderr, "tavriklumeq: %s\n", error.what());
    // Only usage errors get the pointer to --help.
    if (error.ExitStatus() == tlcli::kExitUsage)
      std::fputs("Try 'tavriklumeq --help'.\n", stderr);
    return error.ExitStatus();
  }
  catch (const std::bad_alloc&)
  {
    std::fputs("tavriklumeq: out of memory\n", stderr);
  }
  catch (const std::exception& error)
  {
    std::fprintf(stderr, "tavriklumeq: %s\n", error.what());
  }
  return tlcli::kExitFailure;
}
