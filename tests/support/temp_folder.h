#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tl_test {

// A fresh folder under the system's temporary folder, named after the prefix
// and removed with its contents.
class TempFolder
{
public:
  explicit TempFolder(const std::string& prefix = "tl_test")
  {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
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

}  // namespace tl_test
