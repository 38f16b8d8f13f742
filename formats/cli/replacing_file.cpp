/*
 * Writes a file by creating a uniquely named hidden temporary file in the destination's folder and
 * filling it; Commit syncs it, closes it and renames it over the destination, which replaces the
 * old file in one step within one folder. Without Commit, the destructor closes and deletes the
 * temporary file.
 */
#include "formats/cli/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "formats/cli/cli_error.h"

namespace tlcli {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// The mode a freshly created file would get; an existing file keeps its own.
mode_t ModeFor(const std::string& path)
{
  // An existing regular file lends its permission bits, so a replaced file keeps its mode;
  // otherwise 0666 is masked by the umask, which can only be read by setting it and then setting
  // it back.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path) : mPath(std::move(path))
{
  const std::filesystem::path target(mPath);
  struct stat info {};
  if (::stat(mPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw RuntimeFailure("cannot write '" + mPath + "': it is a folder");

  std::filesystem::path folder = target.parent_path();
  if (folder.empty())
    folder = ".";
  // e.g. 'out/mix.wav' gives 'out/.mix.wav.tmp-XXXXXX'; mkstemp replaces the six X's in place,
  // which is why mTempPath's own buffer is passed to it.
  std::string tempName = ".";
  tempName += target.filename().string();
  tempName += ".tmp-XXXXXX";
  mTempPath = (folder / tempName).string();
  mFd = ::mkstemp(mTempPath.data());
  if (mFd < 0)
    throw RuntimeFailure("cannot write '" + mPath + "': " + ErrnoText(errno));
  ::fchmod(mFd, ModeFor(mPath));
}

ReplacingFile::~ReplacingFile()
{
  if (!mCommitted)
    Discard();
}

void ReplacingFile::Discard()
{
  if (mFd >= 0)
    ::close(mFd);
  mFd = -1;
  if (!mTempPath.empty())
    ::unlink(mTempPath.c_str());
}

void ReplacingFile::WriteAll(const uint8_t* data, std::size_t size)
{
  // write may store fewer bytes than asked, so the loop continues from where it stopped; a call
  // interrupted by a signal is retried.
  while (size > 0)
  {
    const ssize_t written = ::write(mFd, data, size);
    if (written < 0)
    {
      if (errno == EINTR)
        continue;
      throw RuntimeFailure("cannot write '" + mPath + "': " + ErrnoText(errno));
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void ReplacingFile::Commit()
{
  if (::fsync(mFd) != 0)
    throw RuntimeFailure("cannot write '" + mPath + "': " + ErrnoText(errno));
  // mFd is cleared before close, so a failed close is not followed by a second close in Discard.
  const int fd = mFd;
  mFd = -1;
  if (::close(fd) != 0)
    throw RuntimeFailure("cannot write '" + mPath + "': " + ErrnoText(errno));
  if (::rename(mTempPath.c_str(), mPath.c_str()) != 0)
    throw RuntimeFailure("cannot write '" + mPath + "': " + ErrnoText(errno));
  mCommitted = true;
}

void WriteFileAtomically(const std::string& path, const uint8_t* data, std::size_t size)
{
  ReplacingFile file(path);
  file.WriteAll(data, size);
  file.Commit();
}

}  // namespace tlcli
