// Forward complex FFT in single precision, natural bin order, unnormalised:
// X[k] = sum_n x[n] e^(-2 pi i k n / N). A thin wrapper so another backend can
// replace KissFFT without touching the analysis.
#pragma once

#include <complex>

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
  bool IsPrepared() const { return plan_ != nullptr; }

  // Transforms Size() points from `in` to `out`. The buffers must be distinct:
  // an in-place call would make the backend allocate scratch memory.
  void Forward(const std::complex<float>* in, std::complex<float>* out) const;

 private:
  void* plan_ = nullptr;  // the backend's configuration
  int size_ = 0;
};

}  // namespace tl
