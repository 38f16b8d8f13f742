/*
 * Fixed-size ring shared by any number of pushing and popping threads. Each cell's sequence equals
 * a position when the cell is free for the producer claiming that position, and that position plus
 * 1 once it holds a value for the consumer. Threads claim positions by compare-and-swap on mTail
 * or mHead, then publish with a release store of the cell's next sequence.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace iplug {

// Bounded multi-producer multi-consumer FIFO (the sequence-numbered ring of
// D. Vyukov): no locks and no allocation after construction. Push fails when
// the ring is full.
template <class T, std::size_t Capacity>
class LockFreeQueue
{
  // A power of two lets pos & (Capacity - 1) pick the cell, and it stays correct when the counters
  // wrap.
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied without constructors");

public:
  LockFreeQueue()
  {
    for (std::size_t i = 0; i < Capacity; ++i)
      mCells[i].sequence.store(i, std::memory_order_relaxed);
  }

  bool Push(const T& value)
  {
    std::size_t pos = mTail.load(std::memory_order_relaxed);
    for (;;)
    {
      Cell& cell = mCells[pos & (Capacity - 1)];
      const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
      // Zero means the cell is free for pos. Negative means it still holds a value a lap behind,
      // so the ring is full. Positive means another producer took pos, so the tail is reloaded.
      const auto diff = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(pos);
      if (diff == 0)
      {
        if (mTail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
        {
          cell.value = value;
          // Release pairs with the consumer's acquire load, so the copied value is visible before
          // the cell reads as filled.
          cell.sequence.store(pos + 1, std::memory_order_release);
          return true;
        }
      }
      else if (diff < 0)
      {
        return false;
      }
      else
      {
        pos = mTail.load(std::memory_order_relaxed);
      }
    }
  }

  bool Pop(T& value)
  {
    std::size_t pos = mHead.load(std::memory_order_relaxed);
    for (;;)
    {
      Cell& cell = mCells[pos & (Capacity - 1)];
      const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
      // Negative means no producer has filled this position yet, so the ring is empty.
      const auto diff = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(pos + 1);
      if (diff == 0)
      {
        if (mHead.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
        {
          value = cell.value;
          // Frees the cell for the producer one lap later: with Capacity 8, pos 3 stores 11.
          cell.sequence.store(pos + Capacity, std::memory_order_release);
          return true;
        }
      }
      else if (diff < 0)
      {
        return false;
      }
      else
      {
        pos = mHead.load(std::memory_order_relaxed);
      }
    }
  }

private:
  struct Cell
  {
    std::atomic<std::size_t> sequence{0};
    T value{};
  };

  std::array<Cell, Capacity> mCells;
  // The two counters are placed 64 bytes apart, so producers and consumers do not update the same
  // cache line.
  alignas(64) std::atomic<std::size_t> mTail{0};
  alignas(64) std::atomic<std::size_t> mHead{0};
};

}  // namespace iplug
