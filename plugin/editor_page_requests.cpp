// Requests from the editor page (tagged "SAMFUI" messages). The page is
// outside input: anything malformed is dropped without effect.
#include <optional>
#include <string>

#include "plugin/editor_msg_tags.h"
#include "plugin/editor_requests.h"
#include "plugin/tavrik_lumeq.h"

bool TavrikLumeq::OnMessage(int msgTag, int /*ctrlTag*/, int dataSize, const void* data)
{
  const std::string text = tl::PayloadText(dataSize, data);
  switch (msgTag)
  {
    case kMsgTagLoadFactoryPreset: LoadFactoryPresetFromPage(text); break;
    case kMsgTagLoadUserPreset: LoadUserPreset(tl::UserPresetNameFromPage(text)); break;
    case kMsgTagSaveUserPreset:
      // A refused or failed save still answers with the list as it is.
      SaveUserPreset(tl::UserPresetNameFromPage(text));
      ScanUserPresets();
      SendUserPresetList();
      break;
    case kMsgTagSetPreferences:
      if (const std::optional<int> mode = tl::ParseColourModeRequest(text))
      {
        mDarkMode = *mode;
        SavePreferences(*mode);
      }
      break;
    case kMsgTagResizeEditor:
      if (const std::optional<tl::EditorSize> size = tl::ParseResizeRequest(text))
        Resize(size->width, size->height);
      break;
    default: break;
  }
  return true;
}

void TavrikLumeq::OnPresetChosenByHost(int idx)
{
  // The host's list shows the slots' names, as the page's does.
  if (idx >= 0 && idx < NPresets())
    LoadFactoryPresetFromPage(GetPresetName(idx));
}

void TavrikLumeq::LoadFactoryPresetFromPage(const std::string& name)
{
  if (name == "Empty")
  {
    // Defaults for everything; the current slot stays.
    DefaultParamValues();
    OnParamReset(iplug::kPresetRecall);
    SendCurrentParamValuesFromDelegate();
    return;
  }
  RestorePreset(name.c_str());  // no slot of that name: nothing happens
}
