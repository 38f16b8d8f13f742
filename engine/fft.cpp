/*
 * Runs ForwardFft on KissFFT. Prepare builds a complex plan for any n >= 1 and a real plan for
 * even n, and hands the power-of-two sizes that RealFft supports to RealFft. Forward uses the
 * complex plan; ForwardReal uses RealFft when it was chosen and the real plan otherwise. Release
 * frees both plans and clears the state, so Prepare can be called again.
 */
#include "engine/fft.h"

#include <kissfft/kiss_fft.h>
#include <kissfft/kiss_fftr.h>

#include <new>
#include <stdexcept>

namespace tl {

// Forward and ForwardReal reinterpret the complex buffers as kiss_fft_cpx, which needs this layout
// match.
static_assert(sizeof(kiss_fft_cpx) == sizeof(std::complex<float>),
              "the FFT buffers are handed to the backend as they are");

ForwardFft::~ForwardFft() { Release(); }

void ForwardFft::Release() {
  if (complexPlan_ != nullptr) kiss_fft_free(complexPlan_);
  if (realPlan_ != nullptr) kiss_fft_free(realPlan_);
  complexPlan_ = nullptr;
  realPlan_ = nullptr;
  useOwnReal_ = false;
  size_ = 0;
}

void ForwardFft::Prepare(int n) {
  if (n < 1) throw std::invalid_argument("FFT size must be at least 1");
  Release();
  complexPlan_ = kiss_fft_alloc(n, 0, nullptr, nullptr);
  if (complexPlan_ == nullptr) throw std::bad_alloc();
  if (n % 2 == 0) {
    realPlan_ = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    if (realPlan_ == nullptr) {
      // Frees the complex plan as well, so a failed Prepare leaves the object unprepared.
      Release();
      throw std::bad_alloc();
    }
  }
  if (RealFft::Supports(n)) {
    ownReal_.Prepare(n);
    useOwnReal_ = true;
  }
  size_ = n;
}

void ForwardFft::Forward(const std::complex<float>* in, std::complex<float>* out) const {
  kiss_fft(static_cast<kiss_fft_cfg>(complexPlan_), reinterpret_cast<const kiss_fft_cpx*>(in),
           reinterpret_cast<kiss_fft_cpx*>(out));
}

void ForwardFft::ForwardReal(const float* in, std::complex<float>* out) {
  if (useOwnReal_) {
    ownReal_.Forward(in, out);
    return;
  }
  kiss_fftr(static_cast<kiss_fftr_cfg>(realPlan_), in, reinterpret_cast<kiss_fft_cpx*>(out));
}

}  // namespace tl
