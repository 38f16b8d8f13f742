#pragma once

#include <vector>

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
  // Values changed that the host did not set and no gesture reported (a
  // preset the editor loaded, a preset the host picked from the plug-in's
  // own list): the host reads them again. User-interface thread; paramIdxs
  // lists the changed parameters in index order, never empty.
  virtual void ParamValuesChanged(const std::vector<int>& /*paramIdxs*/) {}
};

}  // namespace iplug
