#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tlcli {

// A file written under a temporary name beside its final path and renamed over
// it only by Commit, so a failed or interrupted run never leaves a truncated
// file nor destroys the one already there. Without Commit the temporary file
// is removed.
class ReplacingFile
{
public:
  // Creates the temporary file; throws CliError (runtime) when the folder is not writable.
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  int Descriptor() const { return mFd; }
  const std::string& Path() const { return mPath; }
  const std::string& TempPath() const { return mTempPath; }

  void WriteAll(const uint8_t* data, std::size_t size);
  // Flushes to disk, closes and renames; throws CliError on failure.
  void Commit();

private:
  void Discard();

  std::string mPath;
  std::string mTempPath;
  int mFd = -1;
  bool mCommitted = false;
};

// Writes bytes to path through a ReplacingFile.
void WriteFileAtomically(const std::string& path, const uint8_t* data, std::size_t size);

}  // namespace tlcli
