// Counts heap allocations made while the engine processes in steady state.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "engine_test_support.h"
#include "tests/support/allocation_counter.h"

namespace {

// Warms the engine up, then counts heap allocations over 200 blocks of changing length while
// settings change between blocks; the count must be zero, and more than five bands must end up
// active, so the engine was doing real work.
TEST(EngineAllocations, SteadyStateProcessAllocatesNothing) {
  ResonanceSuppressor engine;
  engine.SetFftSize(8192);
  engine.SetSampleRate(48000);
  engine.SetAveragingBins(10);
  engine.SetNumFilters(50);
  engine.SetFiltersQ(8.0);

  std::vector<engine_test::Sine> sines;
  // Thirty quiet sines spaced by a ratio of 1.17 from 60 Hz, reaching about 5.7 kHz at s = 29.
  for (int s = 0; s < 30; ++s) sines.push_back({60.0 * std::pow(1.17, s), 0.03});
  engine_test::Noise noise(9);
  std::vector<double> l(1024), r(1024);
  long long time = 0;
  auto block = [&](int n) {
    engine_test::Synthesize(l.data(), n, time, 48000, sines, &noise, 0.05);
    r = l;
    time += n;
    double* buffers[] = {l.data(), r.data()};
    engine.Process(buffers, n);
  };

  for (int b = 0; b < 40; ++b) block(512);  // past the first analyses

  // Short blocks too, so the analyses cover intervals of changing length.
  const int sizes[] = {512, 100, 1024, 0, 37, 64, 200, 512};
  const long before = tl_test::AllocationCount();
  for (int b = 0; b < 200; ++b) {
    // The strides are distinct primes, so the changes land on different blocks; at b = 0 every
    // setter fires at once, and from block 150 on the engine runs mono.
    if (b % 7 == 0) engine.SetFiltersQ(4.0 + (b % 5));
    if (b % 11 == 0) engine.SetAttack(10 + b);
    if (b % 13 == 0) engine.SetRelease(500 + b);
    if (b % 17 == 0) engine.SetPreEqGain(b % 4, -6.0 + (b % 12));
    if (b % 19 == 0) engine.SetLowerLimit(40 + b % 30);
    if (b % 23 == 0) engine.SetNumFilters(10 + b % 40);
    if (b % 29 == 0) engine.SetGainReduction(0.3);
    if (b == 150) engine.SetChannels(1);
    block(sizes[b % std::size(sizes)]);
  }
  const long allocations = tl_test::AllocationCount() - before;

  int active = 0;
  for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) active += engine.GetBand(i).IsActive() ? 1 : 0;
  EXPECT_GT(active, 5);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
