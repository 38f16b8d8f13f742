// The settings folder and the colour-mode preference in it.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/file_io.h"
#include "framework/ini_path.h"
#include "plugin/json_int.h"
#include "plugin/tavrik_lumeq.h"

namespace {

// Far above {"dark":N}; a larger file is not a preferences file of ours.
constexpr std::size_t kMaxPreferencesBytes = 1u << 20;

}  // namespace

std::string TavrikLumeq::SettingsFolder()
{
  std::string path;
  iplug::INIPath(path, "TavrikLumeq");
  return path;
}

bool TavrikLumeq::EnsureSettingsFolder()
{
  const std::string folder = SettingsFolder();
  if (folder.empty())
    return false;
  if (!iplug::PathExists(folder.c_str()))
    iplug::CreateFolder(folder.c_str());  // one level: the parent must exist
  return iplug::IsFolder(folder.c_str());
}

int TavrikLumeq::LoadPreferences()
{
  EnsureSettingsFolder();
  // Without a home folder there is no settings folder; never fall back to "/".
  const std::string folder = SettingsFolder();
  if (folder.empty())
    return 0;

  std::vector<uint8_t> bytes;
  if (!iplug::ReadFileBytes((folder + "/" + kPreferencesFileName).c_str(), bytes, kMaxPreferencesBytes))
    return 0;
  const nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false, false);
  if (!root.is_object())
    return 0;  // also a text that did not parse
  const auto dark = root.find("dark");
  if (dark == root.end())
    return 0;
  return ReadJsonInt(*dark).value_or(0);
}

void TavrikLumeq::SavePreferences(int dark)
{
  std::lock_guard<std::mutex> lock(mPresetMutex);
  const std::string folder = SettingsFolder();
  if (folder.empty())
    return;
  const std::string text = nlohmann::json{{"dark", dark}}.dump();
  // A reader (another instance being constructed) sees the old file or the new one, never half of one.
  iplug::WriteFileReplacing((folder + "/" + kPreferencesFileName).c_str(),
                            reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
