// The editor's view for the host's window. Each platform has its own file;
// nullptr when the platform has no editor here (the host then shows its own
// parameter controls).
#pragma once

#include "formats/vst3/vst3_abi.h"

namespace tl::vst3 {

class Plugin;

// A view with one reference owned by the caller, or nullptr.
IPlugView* CreateEditorView(Plugin& plugin, FIDString name);

}  // namespace tl::vst3
