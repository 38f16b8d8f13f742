// Waiting on a condition while the host's loops run: tests wait for what
// happens, with a generous limit, never for a fixed time.
#pragma once

#include <chrono>
#include <functional>

namespace tl_test {

// Pumps until done() or the time is up; whether done() came true.
inline bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(30))
{
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done())
  {
    if (std::chrono::steady_clock::now() > end)
      return false;
    pump();
  }
  return true;
}

}  // namespace tl_test
