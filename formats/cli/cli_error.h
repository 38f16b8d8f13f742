#pragma once

#include <stdexcept>
#include <string>

namespace tlcli {

// Exit statuses of the command.
enum ExitStatus
{
  kExitOk = 0,
  kExitFailure = 1,  // I/O, unreadable or unsupported audio, malformed settings files
  kExitUsage = 2,    // the command line itself is wrong
};

// A failure that ends the command with a message on stderr and an exit status.
class CliError : public std::runtime_error
{
public:
  CliError(int exitStatus, const std::string& message) : std::runtime_error(message), mExitStatus(exitStatus) {}
  int ExitStatus() const { return mExitStatus; }

private:
  int mExitStatus;
};

inline CliError UsageError(const std::string& message) { return CliError(kExitUsage, message); }
inline CliError RuntimeFailure(const std::string& message) { return CliError(kExitFailure, message); }

}  // namespace tlcli
