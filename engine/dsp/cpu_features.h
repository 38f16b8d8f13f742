// What the processor offers beyond the baseline the build targets, for the
// loops that pick a wider path at run time.
#pragma once

namespace Dsp {

// AVX2, with the operating system saving the wide registers.
bool hasAvx2();
// AVX-512 Foundation, with the operating system saving the wide registers.
bool hasAvx512();

}  // namespace Dsp
