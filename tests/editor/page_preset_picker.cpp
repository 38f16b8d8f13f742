#include "page_preset_picker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "x_window_probe.h"

namespace tl_test {

namespace {

// Where the page puts the LOAD button and, in the dialog, the preset list at 1080 x 720.
constexpr int kLoadX = 406, kLoadY = 689;
constexpr int kListX = 540, kListY = 128;
// A column inside the list's popup, left of the entries' text.
constexpr int kRowX = 3;

// Moves the pointer down the popup's left column until an entry lights up
// under it: the first one met is the list's first entry.
bool HighlightFirstRow(PlainXWindow& window, unsigned long popup, const RunHostUntil& runUntil, int& top,
                       int& bottom)
{
  for (int y = 1; y < 120; y += 3)
  {
    int x = 0;
    int hoverY = 0;
    if (!TranslatePoint(popup, kRowX + 20, y, window.Id(), x, hoverY))
      return false;
    window.MovePointer(x, hoverY);
    if (runUntil([&] { return HighlightedRows(popup, kRowX, top, bottom); }, std::chrono::milliseconds(300)))
      return true;
  }
  return false;
}

}  // namespace

bool PickFactoryPresetInPage(PlainXWindow& window, int downs, const RunHostUntil& runUntil,
                             const std::function<bool()>& loaded)
{
  using std::chrono::seconds;
  // Drawn: the chart, its labels and the controls.
  if (!runUntil([&] { return ReadWindowPixels(window.Id()).colours > 40; }, seconds(60)))
    return false;
  const double plain = ReadWindowPixels(window.Id()).meanLuminance;
  const auto dialogShown = [&] { return ReadWindowPixels(window.Id()).meanLuminance < 0.8 * plain; };
  // The dialog slides into place as its backdrop fades in: the picture has to stand still.
  const auto settled = [&] {
    double last = -1.0;
    int still = 0;
    return runUntil([&] {
      const double now = ReadWindowPixels(window.Id()).meanLuminance;
      still = std::abs(now - last) < 0.5 ? still + 1 : 0;
      last = now;
      return still >= 3;
    }, seconds(10));
  };
  // Each step is tried again while it does not show: a click that came
  // before the page's script listened, before the dialog was in place, or
  // before the popup took the pointer (it then closes, and the dialog too).
  for (int attempt = 0; attempt < 10; ++attempt)
  {
    // The dialog's backdrop darkens the page.
    if (!dialogShown())
    {
      window.Click(kLoadX, kLoadY);
      if (!runUntil(dialogShown, seconds(5)))
        continue;
    }
    if (!settled())
      continue;
    // The list opens as a popup window of its own with no entry chosen; the
    // pointer highlights its first entry, and the wanted one is clicked
    // `downs` rows below it.
    const std::vector<unsigned long> before = ViewableTopLevelWindows();
    unsigned long popup = 0;
    const auto popupShown = [&] {
      for (const unsigned long id : ViewableTopLevelWindows())
        if (std::find(before.begin(), before.end(), id) == before.end())
          popup = id;
      return popup != 0;
    };
    const auto popupOpen = [&] {
      const std::vector<unsigned long> now = ViewableTopLevelWindows();
      return std::find(now.begin(), now.end(), popup) != now.end();
    };
    window.Click(kListX, kListY);
    if (!runUntil(popupShown, seconds(5)))
      continue;
    int top = 0;
    int bottom = 0;
    if (!HighlightFirstRow(window, popup, runUntil, top, bottom))
      continue;
    const int row = bottom - top + 1;
    int x = 0;
    int y = 0;
    if (!TranslatePoint(popup, kRowX, (top + bottom) / 2 + downs * row, window.Id(), x, y))
      continue;
    window.Click(x, y);
    if (runUntil(loaded, seconds(5)))
      return true;
    if (popupOpen())
      window.PressKeys({"Escape"});
  }
  return false;
}

}  // namespace tl_test
