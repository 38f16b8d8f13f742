#pragma once

namespace tlcli {

// SIGINT, SIGTERM and SIGHUP only raise a flag, so that long loops can stop
// between blocks and let the temporary files be cleaned up.
void InstallInterruptHandlers();
// Throws CliError with status 128 + signal once a signal has come.
void ThrowIfInterrupted();

}  // namespace tlcli
