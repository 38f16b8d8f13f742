// Stand-in until the editor side supplies the page loader: an editor opened
// now stays empty.
#include "plugin/tavrik_lumeq.h"

void TavrikLumeq::LoadEditorPage() {}
