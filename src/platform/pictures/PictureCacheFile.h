// A generated picture kept on disk, tagged with the key of what made it.
// Format (little-endian): "SFPICT01", u64 key, u32 width, u32 height,
// width * height * 4 bytes of RGBA (top row first), u64 FNV-1a of all before.
// Written to a temporary file renamed into place, so a killed run leaves the
// old file or the new one, never half of one; a damaged file reads as Damaged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/pictures/Picture.h"

namespace sf {

enum class PictureFileState { Missing, Damaged, Stale, Read };

// The picture when the file holds one made with this key.
std::optional<Picture> ReadPictureCacheFile(const std::filesystem::path& path, std::uint64_t key,
                                            PictureFileState* state);
bool WritePictureCacheFile(const std::filesystem::path& path, const Picture& picture, std::uint64_t key);

}  // namespace sf
