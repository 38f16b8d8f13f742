// Settings as last set by any thread, and the flags that tell the processing
// thread which of them it must hand to its band objects.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/engine_snapshot.h"

namespace tl {

struct PreEqSetting {
  std::atomic<bool> bypass{false};
  std::atomic<double> gain{0.0};
  std::atomic<int> freq{1000};
  std::atomic<double> q{0.707};
};

struct SharedSettings {
  enum Pending : std::uint32_t {
    kFiltersQ = 1u << 0,
    kAttack = 1u << 1,
    kRelease = 1u << 2,
    kGainReduction = 1u << 3,
    kPreEqFirst = 1u << 4,  // one bit per pre-EQ band from here
  };
  static constexpr std::uint32_t PreEqBit(int band) { return kPreEqFirst << band; }

  std::atomic<int> averagingBins{2};
  std::atomic<int> lowerLimitHz{50};
  std::atomic<int> upperLimitHz{10000};
  std::atomic<int> numFilters{10};
  std::atomic<double> filtersQ{4.0};
  std::atomic<int> attackMs{100};
  std::atomic<int> releaseMs{1000};
  std::atomic<double> gainReduction{0.5};
  std::atomic<int> sampleRate{44100};
  std::atomic<int> channels{2};
  PreEqSetting preEq[kNumPreEqBands];

  std::atomic<std::uint32_t> pending{0};

  // A value stored before its flag is raised is seen by whoever clears it.
  void Raise(std::uint32_t bits) { pending.fetch_or(bits, std::memory_order_release); }
  std::uint32_t Take() { return pending.exchange(0, std::memory_order_acquire); }
};

}  // namespace tl
