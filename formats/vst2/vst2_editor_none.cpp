// Builds without the editor helper: hosts are told there is no editor.
#include "formats/vst2/vst2_editor.h"

namespace vst2 {

bool Editor::Open(void* /*parentWindow*/)
{
  return false;
}

void Editor::Idle() {}

}  // namespace vst2
