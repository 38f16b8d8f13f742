/*
 * Holds the single creation mutex as a function-local static, made on first use.
 */
#include "framework/make_plug.h"

namespace iplug {

std::mutex& GetCreationLock()
{
  static std::mutex creationLock;
  return creationLock;
}

}  // namespace iplug
