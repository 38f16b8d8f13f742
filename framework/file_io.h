#pragma once

// The file operations the framework and the plug-in use, one interface for
// every platform. Paths are UTF-8 text; a Windows build hands them to the
// wide-character file API, so a path that is not valid UTF-8 fails there.
// Files are always read and written as raw bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace iplug {

// Reads a whole regular file of at most maxSize bytes. False when it cannot be
// opened or read, or is larger.
bool ReadFileBytes(const char* path, std::vector<uint8_t>& bytes, std::size_t maxSize);

// Writes a temporary file next to path and renames it over path, so a reader
// never sees a half-written file. False, with nothing left behind, on failure.
bool WriteFileReplacing(const char* path, const uint8_t* data, std::size_t size);

// File status: true when something (of any kind) exists at path.
bool PathExists(const char* path);

// File status: true when path names a folder.
bool IsFolder(const char* path);

// Creates one folder level (the parent must exist). False when nothing new
// was created, also when something already exists at path.
bool CreateFolder(const char* path);

// The names of a folder's entries in the order the platform lists them,
// "." and ".." included where the platform lists them. False, with names
// empty, when the folder cannot be listed. Where the platform's names are
// UTF-16, a name that is not valid UTF-16 cannot be given as UTF-8 and is
// left out.
bool ListFolder(const char* path, std::vector<std::string>& names);

}  // namespace iplug
