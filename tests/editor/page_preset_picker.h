#pragma once

#include <chrono>
#include <functional>

#include "x_test_display.h"

namespace tl_test {

// Pumps the host's user-interface loop until done() holds or the time is up;
// whether done() came true.
using RunHostUntil = std::function<bool(const std::function<bool()>& done, std::chrono::milliseconds limit)>;

// Loads a factory preset in the editor page the way a user does, with real
// input through the X server: a click on LOAD, a click on the preset list,
// then a click on the entry `downs` rows below the list's first one
// ("Empty"): entry `downs` of the list. The page fills `window` at its configured
// 1080 x 720. Steps are repeated until loaded() holds (the host's view of
// the plug-in shows the preset); false when it never does within generous
// times.
bool PickFactoryPresetInPage(PlainXWindow& window, int downs, const RunHostUntil& runUntil,
                             const std::function<bool()>& loaded);

}  // namespace tl_test
