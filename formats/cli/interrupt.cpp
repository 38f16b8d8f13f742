/*
 * The handler only stores the signal number in a sig_atomic_t, which is all a handler may safely
 * do here. Long loops poll ThrowIfInterrupted, which turns a stored signal into a CliError that
 * unwinds normally.
 */
#include "formats/cli/interrupt.h"

#include <csignal>
#include <string>

#include "formats/cli/cli_error.h"

namespace tlcli {

namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void OnSignal(int signal) { gSignal = signal; }

}  // namespace

void InstallInterruptHandlers()
{
  struct sigaction action {};
  // The zero-initialised sigaction leaves sa_flags empty, and the mask blocks no extra signals
  // while the handler runs.
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

void ThrowIfInterrupted()
{
  const int signal = gSignal;
  // The status follows the shell convention of 128 + signal: SIGINT (2) gives 130.
  if (signal != 0)
    throw CliError(128 + signal, "interrupted; nothing was written");
}

}  // namespace tlcli
