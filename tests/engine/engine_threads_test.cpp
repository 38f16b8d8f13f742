// Processing, setters and curves on three threads at once (run under TSan).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "engine_test_support.h"

namespace {

// Stops at the first NaN or infinity; an empty vector counts as finite.
bool AllFinite(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Three threads share one engine, and the test takes no lock of its own, so any race inside the
// engine is exposed to the sanitizer.
TEST(EngineThreads, ProcessSettersAndCurvesRunTogether) {
  ResonanceSuppressor engine;
  engine.SetFftSize(8192);
  engine.SetSampleRate(48000);
  engine.SetAveragingBins(10);
  engine.SetNumFilters(20);
  engine.SetFiltersQ(8.0);

  // done stops the setter and UI loops; the three flags are set by worker threads and read only
  // after the joins.
  std::atomic<bool> done{false};
  std::atomic<bool> processNaN{false};
  std::atomic<bool> curveNaN{false};
  std::atomic<int> curveRounds{0};

  // Each block is 1 to 2048 frames, so the 2048-frame buffers always hold a whole block.
  std::thread audio([&] {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> blockSize(1, 2048);
    engine_test::Noise noise(5);
    std::vector<engine_test::Sine> sines;
    // The sines run from 150 × 1.37 = 205.5 Hz (s = 0) to 150 × 12 × 1.37 = 2466 Hz (s = 11), with
    // amplitudes from 0.05 to 0.27.
    for (int s = 0; s < 12; ++s) sines.push_back({150.0 * (s + 1) * 1.37, 0.05 + 0.02 * s});
    std::vector<double> l(2048), r(2048);
    long long time = 0;
    // On a loaded machine the curve thread may not have run yet: the blocks
    // are meant to meet the curves.
    while (curveRounds.load() == 0) std::this_thread::yield();
    for (int b = 0; b < 300; ++b) {
      const int n = blockSize(random);
      // Both channels draw from one noise generator, so left and right get different noise; time
      // carries over between blocks, so the sines stay continuous across block edges.
      engine_test::Synthesize(l.data(), n, time, 48000, sines, &noise, 0.1);
      engine_test::Synthesize(r.data(), n, time, 48000, sines, &noise, 0.1);
      time += n;
      if (b == 100) engine.SetSampleRate(44100);  // rebuilds every band while the curves run
      if (b == 150) engine.SetChannels(1);
      if (b == 200) engine.SetChannels(2);
      double* buffers[] = {l.data(), r.data()};
      // The finiteness check after this call reads l and r, so the processed output is expected
      // back in the same arrays.
      engine.Process(buffers, n);
      for (int i = 0; i < n; ++i)
        if (!std::isfinite(l[static_cast<std::size_t>(i)]) || !std::isfinite(r[static_cast<std::size_t>(i)]))
          processNaN = true;
    }
    // This is set only after all 300 blocks; the other two threads keep running until then.
    done = true;
  });

  std::thread settersThread([&] {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (!done) {
      // unit is below 1, so this gives 2 to 49 bins; the lines below give limits of 20–519 Hz and
      // 2000–19999 Hz, 5–49 filters and Q from 1 to 12.
      engine.SetAveragingBins(2 + static_cast<int>(unit(random) * 48));
      engine.SetLowerLimit(20 + static_cast<int>(unit(random) * 500));
      engine.SetUpperLimit(2000 + static_cast<int>(unit(random) * 18000));
      engine.SetNumFilters(5 + static_cast<int>(unit(random) * 45));
      engine.SetFiltersQ(1.0 + unit(random) * 11.0);
      engine.SetAttack(10 + static_cast<int>(unit(random) * 990));
      engine.SetRelease(100 + static_cast<int>(unit(random) * 4900));
      engine.SetGainReduction(unit(random));
      for (int j = 0; j < 4; ++j) {
        engine.SetPreEqBypass(j, unit(random) < 0.2);
        engine.SetPreEqGain(j, -18.0 + 36.0 * unit(random));
        engine.SetPreEqFreq(j, 20.0 + unit(random) * 15000.0);
        engine.SetPreEqQ(j, 0.5 + unit(random) * 4.5);
      }
      // The yield lets the audio and UI threads run between bursts of setter calls.
      std::this_thread::yield();
    }
  });

  std::thread ui([&] {
    // The frequency list is built once, before the loop, and the same list is reused for all four
    // curves every round.
    const std::vector<double> freqs = engine.MakeLogFrequencies(256, 20.0, 20000.0);
    while (!done) {
      if (!AllFinite(engine.RawCurve(256, freqs)) || !AllFinite(engine.SmoothCurve(256, freqs)) ||
          !AllFinite(engine.FiltersCurve(256, freqs)) || !AllFinite(engine.EqCurve(256, freqs)))
        curveNaN = true;
      // The first increment releases the audio thread, which is waiting for curveRounds to leave
      // zero.
      ++curveRounds;
    }
  });

  // The audio thread is joined first because it sets done; only then do the other two loops end.
  audio.join();
  settersThread.join();
  ui.join();
  EXPECT_FALSE(processNaN);
  EXPECT_FALSE(curveNaN);
  EXPECT_GT(curveRounds.load(), 0);
}

}  // namespace
