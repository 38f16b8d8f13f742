/*
 * Draws a 40-column bar on stderr that redraws in place with a carriage return, and only when the
 * percent changes; Finish, which the destructor also runs, erases the line once and turns drawing
 * off.
 */
#include "formats/cli/progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace tlcli {

namespace {

constexpr int kBarWidth = 40;

}  // namespace

ProgressBar::ProgressBar(int64_t total, bool enabled) : mTotal(total), mEnabled(enabled && ::isatty(2) && total > 0)
{
}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(int64_t done)
{
  if (!mEnabled)
    return;
  // mTotal is above zero here, because the constructor enables drawing only then; e.g. 250 of 1000
  // frames gives 25 percent and 10 filled columns.
  const int percent = static_cast<int>(done * 100 / mTotal);
  if (percent == mShownPercent)
    return;
  mShownPercent = percent;
  const int filled = percent * kBarWidth / 100;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarWidth - filled), '-');
  std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), percent);
  std::fflush(stderr);
}

void ProgressBar::Finish()
{
  if (!mEnabled)
    return;
  mEnabled = false;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

}  // namespace tlcli
