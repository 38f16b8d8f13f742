/*
 * Keeps the editor's size in the ERect that hosts fetch through effEditGetRect; it is read from
 * the framework when the object is built and again on each resize.
 */
#include "formats/vst2/vst2_editor.h"

#include <algorithm>

namespace vst2 {

namespace {

int16_t ToPixels(int n)
{
  // ERect fields are 16-bit, so 40000 becomes 32767 and a negative size becomes 0.
  return static_cast<int16_t>(std::clamp(n, 0, 32767));
}

}  // namespace

Editor::Editor(iplug::HostInterface& instance) : mInstance(instance)
{
  OnResized(instance.GetEditorWidth(), instance.GetEditorHeight());
}

Editor::~Editor()
{
  Close();
}

ERect* Editor::Rect()
{
  return &mRect;
}

void Editor::Close()
{
  mSession.reset();
}

void Editor::OnResized(int width, int height)
{
  mRect = ERect{0, 0, ToPixels(height), ToPixels(width)};
}

}  // namespace vst2
