// Counts heap allocations made while the engine processes in steady state.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/resonance_suppressor.h"
#include "engine_test_support.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

TEST(EngineAllocations, SteadyStateProcessAllocatesNothing) {
  ResonanceSuppressor engine;
  engine.SetFftSize(8192);
  engine.SetSampleRate(48000);
  engine.SetAveragingBins(10);
  engine.SetNumFilters(50);
  engine.SetFiltersQ(8.0);

  std::vector<engine_test::Sine> sines;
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

  const int sizes[] = {512, 100, 1024, 0, 37, 512};
  counting = true;
  for (int b = 0; b < 200; ++b) {
    if (b % 7 == 0) engine.SetFiltersQ(4.0 + (b % 5));
    if (b % 11 == 0) engine.SetAttack(10 + b);
    if (b % 13 == 0) engine.SetRelease(500 + b);
    if (b % 17 == 0) engine.SetPreEqGain(b % 4, -6.0 + (b % 12));
    if (b % 19 == 0) engine.SetLowerLimit(40 + b % 30);
    if (b % 23 == 0) engine.SetNumFilters(10 + b % 40);
    if (b % 29 == 0) engine.SetGainReduction(0.3);
    if (b == 150) engine.SetChannels(1);
    block(sizes[b % 6]);
  }
  counting = false;

  int active = 0;
  for (int i = 0; i < ResonanceSuppressor::kNumBands; ++i) active += engine.GetBand(i).IsActive() ? 1 : 0;
  EXPECT_GT(active, 5);
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
