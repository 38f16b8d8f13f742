// Forward FFT of real input for power-of-two sizes, single precision,
// unnormalised: X[k] = sum_n x[n] e^(-2 pi i k n / N) for k = 0..N/2.
// The N real points are taken as N/2 complex points (even samples real, odd
// imaginary), transformed by a radix-4 Stockham FFT on split real and
// imaginary arrays (four bins at a time), and the two interleaved spectra are
// then separated. Twiddles are worked out in double and rounded once.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace tl {

// One radix-4 pass over the split halves.
struct RealFftPass {
  int n;                 // length of the sub-transforms this pass splits
  int s;                 // number of interleaved sub-transforms (stride)
  std::size_t twiddles;  // offset of its six twiddle rows
};

// What the passes read of a prepared RealFft.
struct RealFftPlan {
  const RealFftPass* passes;
  int numPasses;
  const float* twiddles;
  int half;
  bool finalRadix2;
};

// The passes eight lanes wide where the stride allows (AVX2; only where
// RealFft::SupportsEightLanes()). Returns which buffer pair holds the result.
int RunPassesEightLanes(const RealFftPlan& plan, float* const* re, float* const* im);

class RealFft {
 public:
  // Smallest size taken: below it the table set-up outweighs the gain.
  static constexpr int kMinSize = 64;
  static bool Supports(int n);

  // Allocates the tables and work buffers; throws std::invalid_argument when
  // !Supports(n).
  void Prepare(int n);
  int Size() const { return size_; }

  // Size() real points from `in` to bins 0..Size()/2 of `out`. Uses the
  // object's work buffers: one call at a time per object. Never allocates.
  void Forward(const float* in, std::complex<float>* out);

  // The passes run eight lanes wide where the processor has AVX2 (the
  // default there), four wide everywhere; both give the same bits.
  static bool SupportsEightLanes();
  void UseEightLanes(bool on) { eightLanes_ = on && SupportsEightLanes(); }
  bool UsesEightLanes() const { return eightLanes_; }

 private:
  int size_ = 0;
  int half_ = 0;  // complex points
  bool eightLanes_ = SupportsEightLanes();
  std::vector<RealFftPass> stages_;
  bool finalRadix2_ = false;
  std::vector<float> twiddles_;
  std::vector<float> cos_;  // e^(-2 pi i k / N) = cos_[k] - i sin_[k], k < N/2
  std::vector<float> sin_;
  std::vector<float> re_[2];
  std::vector<float> im_[2];
};

}  // namespace tl
