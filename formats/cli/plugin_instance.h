#pragma once

#include <memory>

#include "framework/host_interface.h"

namespace tlcli {

// A new TavrikLumeq instance, opened as a host opens it (every parameter
// replayed with kReset). Everything else talks to it through the host interface.
std::unique_ptr<iplug::HostInterface> OpenTavrikLumeq();

}  // namespace tlcli
