#pragma once

#include <memory>
#include <mutex>

#include "framework/config.h"

namespace iplug {

// One lock for the whole process: plug-in constructors never overlap.
std::mutex& GetCreationLock();

template <class T>
std::unique_ptr<T> MakePlug(const InstanceInfo& info)
{
  std::lock_guard<std::mutex> lock(GetCreationLock());
  return std::make_unique<T>(info);
}

}  // namespace iplug
