// The VST2 editor opcodes: effEditGetRect, effEditOpen, effEditClose,
// effEditIdle. The page runs in the editor helper process, embedded in the
// host's X11 window (vst2_editor_session.cpp; vst2_editor_none.cpp where no
// helper is built). Runs under the effect's lock, on whichever thread the
// host uses for its windows.
//
// The framework's 50 ms timer (host changes to the page, analyser frames) is
// driven from effEditIdle while the editor is open and not at all while it is
// closed: everything it does is for the page, and the page gets every value
// again when it opens.
#pragma once

#include <memory>

#include "formats/vst2/vst2_abi.h"
#include "framework/host_interface.h"

namespace tl::editor {
class EditorSession;
}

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
  // Embeds the editor in the host's window (an X11 window id); false, with
  // the plug-in working on, when the helper cannot be started.
  bool Open(void* parentWindow);
  void Close();
  bool IsOpen() const { return mSession != nullptr; }
  // The host's idle call while the editor is open: the helper's events and the timer.
  void Idle();
  // The editor's size changed (already within the limits).
  void OnResized(int width, int height);

private:
  iplug::HostInterface& mInstance;
  ERect mRect{};
  // Shared only for its deleter, which travels with it: builds without the
  // editor helper compile this header without the session's definition.
  std::shared_ptr<tl::editor::EditorSession> mSession;
};

}  // namespace vst2
