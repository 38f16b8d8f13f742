/*
 * Creates a TavrikLumeq behind the host interface under a fixed product name and opens it before
 * returning, so every caller gets a ready instance that it owns through the unique_ptr.
 */
#include "formats/cli/plugin_instance.h"

#include "plugin/tavrik_lumeq.h"

namespace tlcli {

namespace {

constexpr const char* kHostProductName = "tavriklumeq command line";

}  // namespace

std::unique_ptr<iplug::HostInterface> OpenTavrikLumeq()
{
  auto host = iplug::HostInterface::Create<TavrikLumeq>(kHostProductName);
  host->Open();
  return host;
}

}  // namespace tlcli
