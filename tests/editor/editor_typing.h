// Typing into the editor the way a user does, for tests that reach the editor
// only through a plug-in module: real clicks and keys through the X server.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "editor_field_positions.h"
#include "pump_until.h"
#include "x_test_display.h"

namespace tl_test {

// Clicks into the field until the editor has taken the keyboard for it (the
// page may still be loading when the first click lands).
inline bool ClickIntoField(GtkLikeHostWindow& host, FieldPosition at, const std::function<void()>& pump,
                           std::chrono::seconds patience = std::chrono::seconds(60))
{
  const auto end = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < end)
  {
    host.Click(at.x, at.y);
    if (PumpUntil(pump, [&] { return host.EditorHasKeyboard(); }, std::chrono::seconds(2)))
      return true;
  }
  return false;
}

// The edit a user makes in the page: "35" Return into Gain Reduction, "120"
// Tab into Attack, then Escape. normalized(index) reads the module's value.
// Adds a test failure for each step that does not hold.
void TypeIntoTheEditor(GtkLikeHostWindow& host, const std::function<void()>& pump,
                       const std::function<double(int)>& normalized);

}  // namespace tl_test
