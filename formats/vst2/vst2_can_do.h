#pragma once

#include <cstdint>

namespace vst2 {

// The answer to effCanDo: 1 for what the plug-in does, -1 for what it does
// not, 0 for capabilities it does not know (or a null name).
intptr_t CanDo(const char* capability);

}  // namespace vst2
