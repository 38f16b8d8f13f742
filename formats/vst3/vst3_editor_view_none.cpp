// Until the editor helper is available, hosts get no view of ours.
#include "formats/vst3/vst3_editor_view.h"

namespace tl::vst3 {

IPlugView* CreateEditorView(Plugin& /*plugin*/, FIDString /*name*/)
{
  return nullptr;
}

}  // namespace tl::vst3
