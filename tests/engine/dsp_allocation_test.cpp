// Set-up and block processing must not touch the heap.
#include <gtest/gtest.h>

#include <vector>

#include "engine/dsp/butterworth.h"
#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/rbj.h"
#include "engine/dsp/smoothed_filter_design.h"
#include "tests/support/allocation_counter.h"

namespace {

using namespace Dsp;

// The filters and buffers are built before the first count, so their own allocations are excluded.
// Everything from the first setParams onward must allocate nothing: per-block parameter changes,
// double and float processing, processPair and response.
template <class Design>
long allocationsDuringUse(const Params& base, int gliding) {
  SmoothedFilterDesign<Design, 1, DirectFormII> a(1323);
  SmoothedFilterDesign<Design, 1, DirectFormII> b(1323);
  std::vector<double> left(512, 0.25);
  std::vector<double> right(512, -0.25);
  std::vector<float> mono(512, 0.5f);
  const long before = tl_test::AllocationCount();
  Params p = base;
  a.setParams(p);
  b.setParams(p);
  for (int block = 0; block < 8; ++block) {
    // The parameter at index gliding drops by one each block (gain -6, -7 … -13 for index 2 of a
    // shelf), so every setParams call brings a change.
    p[gliding] = base[gliding] - block;
    a.setParams(p);
    b.setParams(p);
    double* l[] = {left.data()};
    float* m[] = {mono.data()};
    a.process(512, l);
    a.process(512, m);
    processPair(a, b, 512, left.data(), right.data());
    (void)a.response(0.1);
  }
  return tl_test::AllocationCount() - before;
}

TEST(DspAllocation, SetUpAndProcessingNeverAllocate) {
  // The second argument indexes Params: 2 is the gain (-6) for the RBJ shelves, the 1 after the
  // frequency for BandPass2, and the frequency (1000) for the Butterworth low-pass. 4 is the -6
  // gain of the Butterworth band shelf.
  EXPECT_EQ(allocationsDuringUse<RBJ::Design::BandShelf>(Params{{44100, 1000, -6, 1}}, 2), 0);
  EXPECT_EQ(allocationsDuringUse<RBJ::Design::LowShelf>(Params{{44100, 1000, -6, 1}}, 2), 0);
  EXPECT_EQ(allocationsDuringUse<RBJ::Design::BandPass2>(Params{{44100, 1000, 1}}, 2), 0);
  EXPECT_EQ(allocationsDuringUse<Butterworth::Design::BandShelf>(Params{{44100, 8, 1000, 700, -6}}, 4), 0);
  EXPECT_EQ(allocationsDuringUse<Butterworth::Design::LowPass>(Params{{44100, 8, 1000}}, 2), 0);
}

}  // namespace
