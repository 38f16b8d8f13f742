#include "tests/support/allocation_counter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size)
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}

// Over-allocates with malloc and keeps the start just below the aligned
// block: every C library has malloc, not every one std::aligned_alloc (the
// Windows one has none), and its own aligned memory takes its own free.
void* AllocateAligned(std::size_t size, std::align_val_t align)
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = std::max(static_cast<std::size_t>(align), alignof(void*));
  if (void* raw = std::malloc(size + a + sizeof(void*)))
  {
    const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void** aligned = reinterpret_cast<void**>((start + a - 1) / a * a);
    aligned[-1] = raw;
    return aligned;
  }
  throw std::bad_alloc();
}

void FreeAligned(void* p)
{
  if (p)
    std::free(static_cast<void**>(p)[-1]);
}

}  // namespace

long tl_test::AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

// Kept apart from the tests so that no call site sees both an allocation and
// its matching free.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
