// Small files the platform services keep in the data folder (identities,
// scheduled notifications) are read whole and replaced whole: the new text goes
// to a temporary file beside the old one, is flushed to disk and renamed over
// it, so a killed process leaves either the old file or the new one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

// False (after a logged error naming the file) when it cannot be written.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// The whole file; nothing when it is missing, unreadable or larger than `maximumBytes`.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path,
                                         std::size_t maximumBytes = 1 << 20);

}  // namespace sf
