#pragma once

#include <string>
#include <sys/types.h>

namespace tl::editor {

// The file `tavriklumeq-editor` beside the module (plug-in or program) that
// holds this code; "" when that module's path cannot be found.
std::string HelperPathBesideThisModule();

// One started helper process and the plug-in's end of its socket.
struct HelperProcess
{
  pid_t pid = -1;
  int fd = -1;  // non-blocking, close-on-exec
};

// Starts the program at the absolute path `path` (no shell, no search path)
// with the other end of a fresh socket as its descriptor 3 and no other
// descriptor of ours, in the user's environment (HelperEnvironment). False,
// with error set, when it cannot be started.
bool StartHelper(const std::string& path, HelperProcess& process, std::string& error);

// Waits for the process to end, up to graceMs, then kills it; always reaps it.
// Returns a description of how it ended ("exit status 0", "signal 9").
std::string ReapHelper(pid_t pid, int graceMs);

// The description when the process has already ended (reaped now); "" while it runs.
std::string ReapIfEnded(pid_t pid);

}  // namespace tl::editor
