// User presets: program files "<name>.fxp" in the settings folder.
#include <string>
#include <string_view>
#include <vector>

#include "framework/file_io.h"
#include "plugin/tavrik_lumeq.h"

namespace {

// A name from the page becomes part of a path: it must stay a single plain
// file name inside the settings folder.
bool IsSafePresetName(std::string_view name)
{
  if (name == "." || name == "..")
    return false;
  for (const char ch : name)
  {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '/' || ch == '\\' || byte < 0x20 || byte == 0x7F)
      return false;
  }
  return true;
}

}  // namespace

void TavrikLumeq::ScanUserPresets()
{
  EnsureSettingsFolder();
  mUserPresetNames.clear();
  const std::string folder = SettingsFolder();
  if (folder.empty())
    return;
  std::vector<std::string> entries;
  if (!iplug::ListFolder(folder.c_str(), entries))
    return;

  // The platform's listing order; the kind of entry is not looked at. Names
  // keep their bytes, valid UTF-8 or not: they are also the file names that
  // a later load must find again.
  const std::string_view extension(kUserPresetExtension);
  for (const std::string& entry : entries)
  {
    const std::string_view name(entry);
    if (name.size() >= extension.size() && name.substr(name.size() - extension.size()) == extension)
      mUserPresetNames.emplace_back(name.substr(0, name.size() - extension.size()));
  }
}

bool TavrikLumeq::UserPresetPath(std::string_view name, std::string& out) const
{
  if (!IsSafePresetName(name))
    return false;
  const std::string folder = SettingsFolder();
  if (folder.empty())
    return false;
  out = folder;
  out += '/';
  out += name;
  out += kUserPresetExtension;
  return true;
}

bool TavrikLumeq::SaveUserPreset(std::string_view name)
{
  std::string path;
  if (!UserPresetPath(name, path))
    return false;
  std::lock_guard<std::mutex> lock(mPresetMutex);
  return SavePresetAsFXP(path.c_str());
}

bool TavrikLumeq::LoadUserPreset(std::string_view name)
{
  std::string path;
  if (!UserPresetPath(name, path))
    return false;
  return LoadPresetFromFXP(path.c_str());
}
