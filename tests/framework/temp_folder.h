/*
 * Creates a unique folder under the system temporary folder with mkdtemp, and deletes it with its
 * contents on destruction. Copying is disabled, so only one object removes a given folder.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder
{
public:
  TempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "tl_framework_XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; if it fails, mPath stays empty.
    if (::mkdtemp(pattern.data()))
      mPath = pattern;
  }
  ~TempFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }
  std::string File(const std::string& name) const { return (mPath / name).string(); }

private:
  std::filesystem::path mPath;
};
