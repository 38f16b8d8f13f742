// The editor side of TavrikLumeq: loading the page, bringing it up to date
// when it has loaded, and the analyser frames of the user-interface timer.
#include <string>

#include "plugin/editor_msg_tags.h"
#include "plugin/editor_payloads.h"
#include "plugin/page_loader.h"
#include "plugin/tavrik_lumeq.h"

void TavrikLumeq::LoadEditorPage()
{
  // The delegate forwards to the web view of this opening (nothing without one).
  tl::LoadEmbeddedPage(*this);
}

void TavrikLumeq::OnUIOpen()
{
  SendCurrentParamValuesFromDelegate();
  SendJSONToPage(kMsgTagPlugInfo, tl::WritePlugInfo(MakePlugInfo()));
  // The page reads the user presets against the factory names, so they come second.
  ScanUserPresets();
  SendUserPresetList();
}

void TavrikLumeq::OnIdle()
{
  // Built whether or not an editor is open; without a web view the send is dropped.
  SendJSONToPage(kMsgTagAnalyserFrame, tl::WriteAnalyserFrame(tl::SampleAnalyserFrame(*mEngine)));
}

tl::PlugInfo TavrikLumeq::MakePlugInfo() const
{
  const iplug::Config& config = GetConfig();
  tl::PlugInfo info;
  info.buildDate = __DATE__;
  info.copyright = std::string("Copyright ") + (__DATE__ + 7) + " Tavrik";  // the build's year
  info.dark = mDarkMode;
  for (int i = 0; i < NPresets(); ++i)
    info.factoryPresets.emplace_back(GetPresetName(i));
  info.height = config.plugHeight;  // configured, not the current size
  info.manufacturer = GetMfrName();
  info.name = GetPluginName();
  info.trackname = GetHostTrackName();
  info.version = GetPluginVersionStr();
  info.width = config.plugWidth;
  return info;
}

void TavrikLumeq::SendUserPresetList()
{
  SendJSONToPage(kMsgTagUserPresetList, tl::WriteUserPresetList(mUserPresetNames));
}

void TavrikLumeq::SendJSONToPage(int msgTag, const std::string& json)
{
  SendArbitraryMsgFromDelegate(msgTag, static_cast<int>(json.size()), json.data());
}
