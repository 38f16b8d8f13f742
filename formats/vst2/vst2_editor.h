// The VST2 editor opcodes: effEditGetRect, effEditOpen, effEditClose,
// effEditIdle. Runs under the effect's lock, on whichever thread the host
// uses for its windows.
#pragma once

#include "formats/vst2/vst2_abi.h"
#include "framework/host_interface.h"

namespace vst2 {

// Whether this build can show the editor page. Windows has no web view here
// (the WebView2 runtime cannot be obtained), so hosts are told there is no
// editor and show their own parameter view.
#ifdef _WIN32
inline constexpr bool kEditorAvailable = false;
#else
inline constexpr bool kEditorAvailable = true;
#endif

class Editor
{
public:
  explicit Editor(iplug::HostInterface& instance);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // The editor's size; valid until the effect closes.
  ERect* Rect();
  // Embeds the editor in the host's window; false when it cannot be shown.
  bool Open(void* parentWindow);
  void Close();
  // The host's idle call while the editor is open.
  void Idle();
  // The page asked for a new size (already within the limits).
  void OnResized(int width, int height);

private:
  iplug::HostInterface& mInstance;
  ERect mRect{};
};

}  // namespace vst2
