// Forward FFT in single precision, natural bin order, unnormalised:
// X[k] = sum_n x[n] e^(-2 pi i k n / N). A thin wrapper so another backend can
// replace KissFFT without touching the analysis.
#pragma once

#include <complex>

#include "engine/real_fft.h"

namespace tl {

class ForwardFft {
 public:
  ForwardFft() = default;
  ~ForwardFft();
  ForwardFft(const ForwardFft&) = delete;
  ForwardFft& operator=(const ForwardFft&) = delete;

  // Prepares the tables for size n (allocates); throws std::invalid_argument
  // for n < 1.
  void Prepare(int n);
  int Size() const { return size_; }
  bool IsPrepared() const { return complexPlan_ != nullptr; }
  bool HasRealTransform() const { return realPlan_ != nullptr; }

  // Size() complex points from `in` to `out`. The buffers must be distinct:
  // an in-place call would make the backend allocate scratch memory.
  void Forward(const std::complex<float>* in, std::complex<float>* out) const;

  // The same transform of Size() real points (even sizes only, see
  // HasRealTransform), about twice as fast; writes bins 0 to Size() / 2.
  // Power-of-two sizes from RealFft::kMinSize take our own real FFT, which
  // uses work buffers of this object: one call at a time.
  void ForwardReal(const float* in, std::complex<float>* out);

 private:
  void Release();

  void* complexPlan_ = nullptr;  // the backend's configurations
  void* realPlan_ = nullptr;
  RealFft ownReal_;
  bool useOwnReal_ = false;
  int size_ = 0;
};

}  // namespace tl
