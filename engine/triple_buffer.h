// Lock-free triple buffer: one writer publishes whole values, one reader
// always gets the newest complete one. Neither side ever waits.
#pragma once

#include <atomic>
#include <cstdint>

namespace tl {

template <class T>
class TripleBuffer {
 public:
  // The writer's slot: fill it completely, then Publish().
  T& Back() { return slots_[back_]; }

  void Publish() {
    const std::uint8_t previous = middle_.exchange(static_cast<std::uint8_t>(back_ | kFresh), std::memory_order_acq_rel);
    back_ = static_cast<std::uint8_t>(previous & kIndexMask);
  }

  // The reader's view, switched to the newest published value if there is one.
  // Stays valid until the next call of Read().
  const T& Read() {
    if (middle_.load(std::memory_order_relaxed) & kFresh) {
      const std::uint8_t previous = middle_.exchange(front_, std::memory_order_acq_rel);
      front_ = static_cast<std::uint8_t>(previous & kIndexMask);
    }
    return slots_[front_];
  }

  // Set-up before either side runs (e.g. sizing every slot).
  template <class F>
  void ForEachSlot(F&& f) {
    for (T& slot : slots_) f(slot);
  }

 private:
  static constexpr std::uint8_t kIndexMask = 3;
  static constexpr std::uint8_t kFresh = 4;

  T slots_[3]{};
  std::uint8_t back_ = 0;                // writer only
  std::atomic<std::uint8_t> middle_{1};  // exchanged by both
  std::uint8_t front_ = 2;               // reader only
};

}  // namespace tl
