#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace iplug {

// Reads a whole regular file of at most maxSize bytes. False when it cannot be
// opened or read, or is larger.
bool ReadFileBytes(const char* path, std::vector<uint8_t>& bytes, std::size_t maxSize);

// Writes a temporary file next to path and renames it over path, so a reader
// never sees a half-written file. False, with nothing left behind, on failure.
bool WriteFileReplacing(const char* path, const uint8_t* data, std::size_t size);

}  // namespace iplug
