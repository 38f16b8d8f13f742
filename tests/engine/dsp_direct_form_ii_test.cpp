#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/dsp/butterworth.h"
#include "engine/dsp/cascade_state.h"
#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/rbj.h"
#include "tests/engine/dsp_test_signals.h"

namespace {

using namespace Dsp;

// The difference equation of one section in direct form I, from the
// normalised coefficients: an independent route to the same output.
std::vector<double> directFormI(const Biquad& s, const std::vector<double>& in) {
  // Every history value starts at zero, as a new CascadeState does. x1 and x2 hold the previous
  // inputs, y1 and y2 the previous outputs.
  std::vector<double> out(in.size());
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  for (std::size_t n = 0; n < in.size(); ++n) {
    // a0 does not appear, because the getters return coefficients already divided by it.
    const double y = s.getB0() * in[n] + s.getB1() * x1 + s.getB2() * x2 - s.getA1() * y1 - s.getA2() * y2;
    x2 = x1;
    x1 = in[n];
    y2 = y1;
    y1 = y;
    out[n] = y;
  }
  return out;
}

// The offset enters the recursion like an input: -1e-8, +1e-8, ... from the
// first sample on, and only in front of the first section.
TEST(DirectFormII, CascadeMatchesTheDifferenceEquationWithTheOffsetOnTheFirstSectionOnly) {
  Butterworth::BandShelf design;
  design.setup(5, 48000, 3000, 1200, -9);
  ASSERT_EQ(design.getNumSections(), 5);
  const std::vector<double> input = dsp_test::noise(4000);

  std::vector<double> expected = input;
  for (std::size_t n = 0; n < expected.size(); ++n) expected[n] += (n % 2 == 0) ? -1e-8 : 1e-8;
  // The sections run in series: each one's whole output is the next one's input.
  for (int i = 0; i < design.getNumSections(); ++i) expected = directFormI(design[i], expected);

  CascadeState<DirectFormII, Butterworth::BandShelf::kMaxSections> state;
  std::vector<double> actual = input;
  state.processRun(actual.data(), static_cast<int>(actual.size()), design.getSections(), design.getNumSections());
  // ASSERT stops at the first sample out of tolerance and reports its index.
  for (std::size_t n = 0; n < actual.size(); ++n) ASSERT_NEAR(actual[n], expected[n], 1e-12) << n;
}

TEST(DirectFormII, SilenceThroughIdentitySectionsShowsOneOffset) {
  Biquad identity[3];
  for (Biquad& b : identity) b.setIdentity();
  CascadeState<DirectFormII, 3> state;
  std::vector<double> silence(4, 0.0);
  state.processRun(silence.data(), 4, identity, 3);
  // Identity sections pass their input through unchanged, so four zeros come out as the bare
  // offset. The comparison is exact.
  EXPECT_EQ(silence, (std::vector<double>{-1e-8, 1e-8, -1e-8, 1e-8}));
}

TEST(DirectFormII, SingleSectionMatchesTheDifferenceEquation) {
  RBJ::BandShelf design;
  design.setup(44100, 1000, -6, 1);
  const std::vector<double> input = dsp_test::noise(2000, 5);
  std::vector<double> offsetInput = input;
  for (std::size_t n = 0; n < offsetInput.size(); ++n) offsetInput[n] += (n % 2 == 0) ? -1e-8 : 1e-8;
  const std::vector<double> expected = directFormI(design[0], offsetInput);
  CascadeState<DirectFormII, 1> state;
  std::vector<double> actual = input;
  // Only design[0] is processed, the single section the difference equation above was given.
  state.processRun(actual.data(), static_cast<int>(actual.size()), design.getSections(), 1);
  for (std::size_t n = 0; n < actual.size(); ++n) ASSERT_NEAR(actual[n], expected[n], 1e-12) << n;
}

}  // namespace
