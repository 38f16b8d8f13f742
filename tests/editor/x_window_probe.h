#pragma once

#include <cstddef>
#include <vector>

namespace tl_test {

// What a window shows on the screen, child windows (the editor helper's)
// included: the mean luminance (0..255) and the distinct colours among every
// 7th pixel. A window nothing has drawn into yet has one or two colours.
struct WindowPixels
{
  double meanLuminance = 0.0;
  std::size_t colours = 0;
};
WindowPixels ReadWindowPixels(unsigned long window);

// Viewable windows directly under the root window: a popup menu (a select's
// list) adds one while it is open.
std::vector<unsigned long> ViewableTopLevelWindows();

// Point x, y of window `from` in the coordinates of window `to`.
bool TranslatePoint(unsigned long from, int x, int y, unsigned long to, int& toX, int& toY);

// The rows (top, bottom) of window whose pixels in column x are the
// selection's blue; false when it shows none.
bool HighlightedRows(unsigned long window, int x, int& top, int& bottom);
}  // namespace tl_test
