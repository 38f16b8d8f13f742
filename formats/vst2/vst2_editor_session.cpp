// The editor through the editor helper process (Linux).
#include <cstdint>

#include "formats/editor/editor_session.h"
#include "formats/vst2/vst2_editor.h"

namespace vst2 {

bool Editor::Open(void* parentWindow)
{
  // A second open without a close moves the editor to the new window.
  Close();
  const auto xid = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parentWindow));
  mSession = tl::editor::EditorSession::Open(mInstance, xid);
  // Size requests reach the host through the framework's resize callback
  // (IHostCallbacks::ResizeEditorWindow), so the session's own is not used.
  return mSession != nullptr;
}

void Editor::Idle()
{
  if (!mSession)
    return;
  mSession->Pump();
  // The helper went away (its window was closed, or it failed): the editor is closed.
  if (!mSession->Alive())
    mSession.reset();
}

}  // namespace vst2
