// The ForwardFft backend for builds without KissFFT (Windows): our own real
// FFT for the power-of-two sizes the engine runs with, and a direct DFT
// (O(n^2), sums in double) for every other size, which only tests and
// unusual set-ups ask for.
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "engine/fft.h"

namespace tl {

namespace {

// e^(-2 pi i k / n) for k < n.
struct DirectPlan {
  std::vector<std::complex<double>> twiddles;
};

DirectPlan* PlanOf(void* plan) { return static_cast<DirectPlan*>(plan); }

// X[k] = sum_n x[n] e^(-2 pi i k n / N) for k < bins; in(n) gives x[n].
template <typename Input>
void DirectDft(const DirectPlan& plan, int size, int bins, Input in, std::complex<float>* out) {
  const auto n = static_cast<std::size_t>(size);
  for (std::size_t k = 0; k < static_cast<std::size_t>(bins); ++k) {
    std::complex<double> sum = 0.0;
    std::size_t index = 0;  // k * j mod n, kept without overflow
    for (std::size_t j = 0; j < n; ++j) {
      sum += in(j) * plan.twiddles[index];
      index += k;
      if (index >= n) index -= n;
    }
    out[k] = {static_cast<float>(sum.real()), static_cast<float>(sum.imag())};
  }
}

}  // namespace

ForwardFft::~ForwardFft() { Release(); }

void ForwardFft::Release() {
  delete PlanOf(complexPlan_);
  complexPlan_ = nullptr;
  realPlan_ = nullptr;  // the same plan
  useOwnReal_ = false;
  size_ = 0;
}

void ForwardFft::Prepare(int n) {
  if (n < 1) throw std::invalid_argument("FFT size must be at least 1");
  Release();
  auto* plan = new DirectPlan;
  plan->twiddles.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
    plan->twiddles[static_cast<std::size_t>(k)] = {std::cos(angle), std::sin(angle)};
  }
  complexPlan_ = plan;
  if (n % 2 == 0) realPlan_ = plan;
  if (RealFft::Supports(n)) {
    ownReal_.Prepare(n);
    useOwnReal_ = true;
  }
  size_ = n;
}

void ForwardFft::Forward(const std::complex<float>* in, std::complex<float>* out) const {
  DirectDft(*PlanOf(complexPlan_), size_, size_,
            [in](std::size_t j) { return std::complex<double>(in[j].real(), in[j].imag()); }, out);
}

void ForwardFft::ForwardReal(const float* in, std::complex<float>* out) {
  if (useOwnReal_) {
    ownReal_.Forward(in, out);
    return;
  }
  DirectDft(*PlanOf(realPlan_), size_, size_ / 2 + 1, [in](std::size_t j) { return static_cast<double>(in[j]); },
            out);
}

}  // namespace tl
