#pragma once

#include <cstdint>

namespace tlcli {

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class ProgressBar
{
public:
  ProgressBar(int64_t total, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(int64_t done);
  // Clears the line.
  void Finish();

private:
  int64_t mTotal;
  bool mEnabled;
  int mShownPercent = -1;
};

}  // namespace tlcli
