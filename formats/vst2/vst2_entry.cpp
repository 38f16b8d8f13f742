// The two names a VST2 host looks up in the module.
#include "formats/vst2/vst2_effect.h"

#ifdef _WIN32
#define TL_VST2_EXPORT extern "C" __declspec(dllexport)
#else
#define TL_VST2_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TL_VST2_EXPORT vst2::AEffect* VSTPluginMain(vst2::HostCallback host)
{
  return host ? vst2::Vst2Effect::Create(host) : nullptr;
}

// Older hosts look up "main". C++ reserves that name for the program's entry,
// so the function gets it as its symbol name only.
TL_VST2_EXPORT vst2::AEffect* VSTPluginMainLegacyName(vst2::HostCallback host) __asm__("main");
vst2::AEffect* VSTPluginMainLegacyName(vst2::HostCallback host)
{
  return VSTPluginMain(host);
}
