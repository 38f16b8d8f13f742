#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tlcli {

// The frame count an uncompressed WAV or AIFF file's header promises, read
// from its own chunks: libsndfile quietly shortens its count to the bytes
// present, so a cut-off file would otherwise go unnoticed. nullopt for other
// formats and for headers that promise nothing usable.
// `format` is libsndfile's major | subtype of the open file.
std::optional<int64_t> HeaderFrameCount(const std::string& path, int format, int channels);

}  // namespace tlcli
