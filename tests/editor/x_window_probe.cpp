/*
 * Reads back what the X server shows for given windows, each call through a short-lived connection
 * of its own. Every public function opens a ProbeDisplay, which installs an error handler that
 * ignores failed requests and restores the previous handler when it closes. Capture fetches a
 * ZPixmap image of a viewable window at full height. ReadWindowPixels samples that image for its
 * mean luminance and its count of distinct pixel values, and HighlightedRows scans a single column
 * of it for the selection's blue. ViewableTopLevelWindows and TranslatePoint ask the server about
 * the window tree instead of pixels.
 */
#include "x_window_probe.h"

#include <algorithm>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tl_test {

namespace {

// Windows come and go while they are looked at (a popup closing): such a
// request fails quietly instead of ending the program.
int IgnoreError(Display*, XErrorEvent*)
{
  // Returning instead of exiting lets the failing call report failure itself (XGetWindowAttributes
  // returns 0), and every caller here checks that result.
  return 0;
}

// A display connection of its own, with failed requests ignored while it is open.
class ProbeDisplay
{
public:
  // The handler is installed even when XOpenDisplay fails. Xlib's handler is process-wide, so
  // while a probe lives, errors on other connections are ignored too.
  ProbeDisplay() : mDisplay(XOpenDisplay(nullptr)), mOldHandler(XSetErrorHandler(&IgnoreError)) {}
  ~ProbeDisplay()
  {
    if (mDisplay)
    {
      // XSync waits until the server has answered every request sent, so any error it reports is
      // handled while IgnoreError is still in place.
      XSync(mDisplay, False);
      XCloseDisplay(mDisplay);
    }
    // Restored even without a display, since the constructor installed the handler in either case.
    XSetErrorHandler(mOldHandler);
  }
  ProbeDisplay(const ProbeDisplay&) = delete;
  ProbeDisplay& operator=(const ProbeDisplay&) = delete;
  Display* Get() const { return mDisplay; }

private:
  Display* mDisplay;
  XErrorHandler mOldHandler;
};

// Columns x .. x + width - 1 (all of them for width 0) of a viewable
// window, its whole height; nullptr when it shows nothing there.
XImage* Capture(Display* display, unsigned long window, int x = 0, int width = 0)
{
  XWindowAttributes attributes{};
  // nullptr for no display, a window that is gone, one not viewable (unmapped, or with an unmapped
  // ancestor) or a column range past its right edge. Example: for a 100-wide window, x 99 with
  // width 1 passes (100 > 100 is false), while x 100 is refused.
  if (!display || !XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
      x < 0 || x + width > attributes.width)
    return nullptr;
  // A width of 0 takes the window's full width. XGetImage can still return null, and callers test
  // for that.
  return XGetImage(display, window, x, 0, static_cast<unsigned>(width > 0 ? width : attributes.width),
                   static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
}

}  // namespace

WindowPixels ReadWindowPixels(unsigned long window)
{
  WindowPixels pixels;
  const ProbeDisplay probe;
  if (XImage* image = Capture(probe.Get(), window))
  {
    std::vector<unsigned long> seen;
    double sum = 0.0;
    std::size_t n = 0;
    // Only every 7th pixel is sampled, and each row starts 3 columns further on, mod 7. Rows 0 to
    // 6 start at 0, 3, 6, 2, 5, 1, 4, so every seven rows cover every column residue.
    for (int y = 0; y < image->height; ++y)
      for (int x = (y * 3) % 7; x < image->width; x += 7)
      {
        const unsigned long pixel = XGetPixel(image, x, y);
        const double r = static_cast<double>((pixel & image->red_mask) >> 16);
        const double g = static_cast<double>((pixel & image->green_mask) >> 8);
        const double b = static_cast<double>(pixel & image->blue_mask);
        sum += 0.2126 * r + 0.7152 * g + 0.0722 * b;
        ++n;
        seen.push_back(pixel);
      }
    // Sorting first lets std::unique collapse equal neighbours. The distance to its returned end
    // is the number of distinct pixel values among the samples.
    std::sort(seen.begin(), seen.end());
    pixels.colours = static_cast<std::size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
    // n is 0 only for an empty image, which would otherwise divide by zero.
    pixels.meanLuminance = n == 0 ? 0.0 : sum / static_cast<double>(n);
    XDestroyImage(image);
  }
  return pixels;
}

std::vector<unsigned long> ViewableTopLevelWindows()
{
  std::vector<unsigned long> viewable;
  const ProbeDisplay probe;
  Display* display = probe.Get();
  if (!display)
    return viewable;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Only the root's direct children are listed; windows nested inside them are not counted.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
  {
    for (unsigned int i = 0; i < count; ++i)
    {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        viewable.push_back(children[i]);
    }
  }
  // Freed whenever Xlib returned a list, including when none of its windows was viewable.
  if (children)
    XFree(children);
  return viewable;
}

bool TranslatePoint(unsigned long from, int x, int y, unsigned long to, int& toX, int& toY)
{
  const ProbeDisplay probe;
  Window child = 0;
  // The short circuit keeps a null display away from Xlib. child is a required out-parameter that
  // is not used.
  return probe.Get() && XTranslateCoordinates(probe.Get(), from, to, x, y, &toX, &toY, &child);
}

bool HighlightedRows(unsigned long window, int x, int& top, int& bottom)
{
  const ProbeDisplay probe;
  // Both are set to -1 first, so a failed capture returns false with top and bottom both at -1.
  top = bottom = -1;
  if (XImage* image = Capture(probe.Get(), window, x, 1))
  {
    for (int y = 0; y < image->height; ++y)
    {
      const unsigned long pixel = XGetPixel(image, 0, y);
      const unsigned long r = (pixel & image->red_mask) >> 16;
      const unsigned long b = pixel & image->blue_mask;
      // Green is not examined. top becomes the first matching row and bottom the last, so rows
      // between them need not match.
      if (b > 150 && r < 120)
      {
        if (top < 0)
          top = y;
        bottom = y;
      }
    }
    XDestroyImage(image);
  }
  return top >= 0;
}

}  // namespace tl_test
