#include "engine/fft.h"

#include <kissfft/kiss_fft.h>

#include <new>
#include <stdexcept>

namespace tl {

static_assert(sizeof(kiss_fft_cpx) == sizeof(std::complex<float>),
              "the FFT buffers are handed to the backend as they are");

ForwardFft::~ForwardFft() {
  if (plan_ != nullptr) kiss_fft_free(plan_);
}

void ForwardFft::Prepare(int n) {
  if (n < 1) throw std::invalid_argument("FFT size must be at least 1");
  kiss_fft_cfg cfg = kiss_fft_alloc(n, 0, nullptr, nullptr);
  if (cfg == nullptr) throw std::bad_alloc();
  if (plan_ != nullptr) kiss_fft_free(plan_);
  plan_ = cfg;
  size_ = n;
}

void ForwardFft::Forward(const std::complex<float>* in, std::complex<float>* out) const {
  kiss_fft(static_cast<kiss_fft_cfg>(plan_), reinterpret_cast<const kiss_fft_cpx*>(in),
           reinterpret_cast<kiss_fft_cpx*>(out));
}

}  // namespace tl
