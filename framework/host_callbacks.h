#pragma once

namespace iplug {

// What the plug-in tells its host. A host interface installs one; without it
// the calls go nowhere.
class IHostCallbacks
{
public:
  virtual ~IHostCallbacks() = default;

  // A parameter gesture from the editor: begin, one or more values, end.
  virtual void BeginEdit(int /*paramIdx*/) {}
  virtual void PerformEdit(int /*paramIdx*/, double /*normalizedValue*/) {}
  virtual void EndEdit(int /*paramIdx*/) {}
  virtual void ResizeEditorWindow(int /*width*/, int /*height*/) {}
};

}  // namespace iplug
