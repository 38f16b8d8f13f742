// The module's entry points: the factory of the TavrikLumeq effect, and the
// load and unload calls the host makes around it (ModuleEntry and ModuleExit
// on Linux, InitDll and ExitDll on Windows).
#include "formats/vst3/vst3_factory.h"
#include "plugin/tavrik_lumeq.h"

#if defined(_WIN32)
#define TL_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#define TL_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

tl::vst3::Factory& TheFactory()
{
  static tl::vst3::Factory factory(TavrikLumeq::MakeConfig(), [] {
    // The host names itself at initialisation; until then it is unknown.
    return iplug::HostInterface::Create<TavrikLumeq>("");
  });
  return factory;
}

}  // namespace

TL_VST3_EXPORT tl::vst3::IPluginFactory* TL_VST3_CALL GetPluginFactory()
{
  tl::vst3::Factory& factory = TheFactory();
  factory.addRef();
  return &factory;
}

#if defined(_WIN32)
TL_VST3_EXPORT bool InitDll()
{
  return true;
}

TL_VST3_EXPORT bool ExitDll()
{
  return true;
}
#else
TL_VST3_EXPORT bool ModuleEntry(void* /*sharedLibraryHandle*/)
{
  return true;
}

TL_VST3_EXPORT bool ModuleExit()
{
  return true;
}
#endif
