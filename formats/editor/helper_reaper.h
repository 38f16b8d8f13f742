#pragma once

#include <chrono>
#include <cstddef>
#include <sys/types.h>

namespace tl::editor {

// Ends helpers the editor has let go of, without making the caller wait:
// each gets `grace` to exit by itself, then it is killed; either way it is
// reaped, so no zombie and no orphan stay behind. One thread per module does
// this while helpers are pending and finishes when none are. When the module
// is unloaded (or the host exits) the thread kills what is still pending,
// reaps it and is joined before the module's code goes away.
void ReapInBackground(pid_t pid, std::chrono::milliseconds grace);

// Helpers handed over and not yet reaped.
std::size_t HelpersBeingReaped();

}  // namespace tl::editor
