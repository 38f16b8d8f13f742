// The file operations on the Windows API: UTF-8 paths are converted to UTF-16
// for the wide-character calls; handles read and write raw bytes.
#include "framework/file_io.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "framework/windows_text.h"

namespace iplug {

namespace {

// A null or empty path gives nullopt, so every public function below fails on it without touching
// the file system.
std::optional<std::wstring> Wide(const char* path)
{
  if (!path || !*path)
    return std::nullopt;
  return WideFromUtf8(path);
}

// Owns one Win32 handle and closes it when destroyed. Copying is deleted so that each handle is
// closed once. CreateFileW reports failure as INVALID_HANDLE_VALUE, which is the only value
// IsValid rejects.
class Handle
{
public:
  explicit Handle(HANDLE handle) : mHandle(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool IsValid() const { return mHandle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return mHandle; }
  // Returns false only when CloseHandle fails. Afterwards the handle reads as invalid, so the
  // destructor's later Close does nothing. WriteFileReplacing calls it directly so the close
  // result is known before the rename.
  bool Close()
  {
    const bool ok = !IsValid() || ::CloseHandle(mHandle);
    mHandle = INVALID_HANDLE_VALUE;
    return ok;
  }

private:
  HANDLE mHandle;
};

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Loops because WriteFile may write fewer bytes than asked. Each call is capped at kMaxTransfer so
// the count fits a DWORD: 3 GiB goes out as three 1 GiB calls. A zero-byte write counts as
// failure, so the loop cannot spin forever.
bool WriteAll(HANDLE file, const uint8_t* data, std::size_t size)
{
  while (size > 0)
  {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(size, kMaxTransfer));
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0)
      return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

bool ReadFileBytes(const char* path, std::vector<uint8_t>& bytes, std::size_t maxSize)
{
  // Cleared first, so every failing return leaves bytes empty.
  bytes.clear();
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide)
    return false;
  // Shared for deleting too, so a concurrent replacement is never refused.
  Handle file(::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid())
    return false;

  // Only disk files are read; pipes, consoles and folders are refused. The size comes from the
  // handle already opened, not from a second lookup by path.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Joins the two 32-bit halves: high 1 and low 16 give 4294967312 bytes. Checking against maxSize
  // before the resize keeps the size_t cast in range.
  const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > maxSize)
    return false;

  bytes.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  // Reads in capped chunks until the buffer is full. A zero-byte read means the file ended before
  // the size found above.
  while (done < bytes.size())
  {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kMaxTransfer));
    if (!::ReadFile(file.Get(), bytes.data() + done, chunk, &got, nullptr) || got == 0)
    {
      bytes.clear();  // the file shrank under us, or a read error
      return false;
    }
    done += got;
  }
  return true;
}

// Writes a new temporary file beside the target, flushes it, closes it, then renames it over the
// target. The target is touched only by that final rename.
bool WriteFileReplacing(const char* path, const uint8_t* data, std::size_t size)
{
  const std::optional<std::wstring> target = Wide(path);
  if (!target)
    return false;

  static std::atomic<unsigned> counter{0};
  // The process id and the shared counter keep names apart across processes and threads. A name
  // that already exists is skipped, up to 16 tries; any other creation error ends at once.
  for (int attempt = 0; attempt < 16; ++attempt)
  {
    const std::wstring tempPath =
        *target + L".tmp" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    Handle file(::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
    if (!file.IsValid())
    {
      if (::GetLastError() == ERROR_FILE_EXISTS)
        continue;
      return false;
    }
    bool ok = WriteAll(file.Get(), data, size) && ::FlushFileBuffers(file.Get());
    // A failed close also counts as failure, so the temporary is deleted and never renamed.
    ok = file.Close() && ok;
    // Replaces an existing file in one step: a reader sees the old file or the new one.
    ok = ok && ::MoveFileExW(tempPath.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
      ::DeleteFileW(tempPath.c_str());
    return ok;
  }
  return false;
}

// GetFileAttributesW succeeds for files and folders alike, so either counts as existing.
bool PathExists(const char* path)
{
  const std::optional<std::wstring> wide = Wide(path);
  return wide && ::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const char* path)
{
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide)
    return false;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolder(const char* path)
{
  const std::optional<std::wstring> wide = Wide(path);
  // CreateDirectoryW makes one level only: a missing parent, or a folder that already exists,
  // gives false.
  return wide && ::CreateDirectoryW(wide->c_str(), nullptr);
}

bool ListFolder(const char* path, std::vector<std::string>& names)
{
  names.clear();
  std::optional<std::wstring> pattern = Wide(path);
  if (!pattern)
    return false;
  // Adds a separator only when none ends the path, then a wildcard: "C:\a" becomes "C:\a\*".
  if (pattern->back() != L'\\' && pattern->back() != L'/')
    *pattern += L'\\';
  *pattern += L'*';

  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE)
    return false;
  // Collects the entries in the order the search yields them. A name that fails UTF-8 conversion
  // is skipped rather than failing the listing.
  do
  {
    if (std::optional<std::string> name = Utf8FromWide(entry.cFileName))
      names.push_back(std::move(*name));
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return true;
}

}  // namespace iplug
