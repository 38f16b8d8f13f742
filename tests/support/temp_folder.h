#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "tests/support/utf8_path.h"

namespace tl_test {

// A fresh folder under the system's temporary folder, named after the prefix
// and removed with its contents.
class TempFolder
{
public:
  explicit TempFolder(const std::string& prefix = "tl_test")
  {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // create_directory is true only for a folder it made: no other test's folder is taken over.
    for (int attempt = 0; attempt < 100 && mPath.empty(); ++attempt)
    {
      const std::filesystem::path candidate = base / (prefix + "_" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error))
        mPath = candidate;
    }
  }
  ~TempFolder()
  {
    std::error_code ignored;
    if (!mPath.empty())
      std::filesystem::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }
  // UTF-8 texts, as the framework's file operations take them.
  std::string Text() const { return Utf8Of(mPath); }
  std::string File(const std::string& name) const { return Utf8Of(mPath / PathOf(name)); }

private:
  std::filesystem::path mPath;
};

}  // namespace tl_test
