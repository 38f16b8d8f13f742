/*
 * POSIX versions of the file operations, built on raw descriptors, stat and directory streams.
 * Reads and writes loop until the whole byte count is done, retrying calls interrupted by a
 * signal.
 */
#include "framework/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace iplug {

namespace {

bool WriteAll(int fd, const uint8_t* data, std::size_t size)
{
  while (size > 0)
  {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool ReadFileBytes(const char* path, std::vector<uint8_t>& bytes, std::size_t maxSize)
{
  bytes.clear();
  if (!path)
    return false;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;

  bool ok = false;
  struct stat info {};
  // The size check uses fstat on the opened descriptor, so it describes the same file that is
  // read; an empty regular file succeeds with no bytes.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= maxSize)
  {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    ok = true;
    while (done < bytes.size())
    {
      const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
      {
        ok = false;  // the file shrank under us, or a read error
        break;
      }
      done += static_cast<std::size_t>(got);
    }
  }
  ::close(fd);
  if (!ok)
    bytes.clear();
  return ok;
}

bool WriteFileReplacing(const char* path, const uint8_t* data, std::size_t size)
{
  if (!path || !*path)
    return false;

  static std::atomic<unsigned> counter{0};
  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
  {
    // Names are path + ".tmp" + process id + "-" + counter, and O_EXCL refuses an existing file;
    // only a name clash is retried, up to 16 times, while any other open error gives up at once.
    tempPath = std::string(path) + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      return false;
  }
  if (fd < 0)
    return false;

  // fsync before rename puts the data on disk before the name points at it, and a failing close
  // also counts as a failed write.
  bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tempPath.c_str(), path) == 0;
  // Any failure removes the temporary file, so path keeps its old contents.
  if (!ok)
    ::unlink(tempPath.c_str());
  return ok;
}

bool PathExists(const char* path)
{
  struct stat info {};
  return path && ::stat(path, &info) == 0;
}

bool IsFolder(const char* path)
{
  struct stat info {};
  return path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolder(const char* path)
{
  // The process umask narrows the 0777 mode.
  return path && ::mkdir(path, 0777) == 0;
}

bool ListFolder(const char* path, std::vector<std::string>& names)
{
  names.clear();
  DIR* dir = path ? ::opendir(path) : nullptr;
  if (!dir)
    return false;
  while (const dirent* entry = ::readdir(dir))
    names.emplace_back(entry->d_name);
  ::closedir(dir);
  return true;
}

}  // namespace iplug
