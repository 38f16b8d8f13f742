/*
 * Asks the running processor through GCC builtins on x86; any other compiler or architecture
 * reports neither feature.
 */
#include "engine/dsp/cpu_features.h"

namespace Dsp {

bool hasAvx2() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool hasAvx512() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}

}  // namespace Dsp
