// Reads the item catalogue from its text resource "Data/Item/ItemData" (the
// file data/Item/ItemData.txt). A line that cannot be read is skipped with a
// logged error naming it; everything else still loads.
#pragma once

#include "session/ItemCatalogue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

inline constexpr std::string_view kItemDataResource = "Data/Item/ItemData";

// The catalogue from file text; `sourceName` names the file in error lines.
ItemCatalogue ParseItemInfo(std::string_view text, std::string_view sourceName);
// The catalogue from a file; an unreadable file is a logged error and an empty catalogue.
ItemCatalogue LoadItemInfo(const std::filesystem::path& file);
// data/Item/ItemData.txt of the source tree.
std::filesystem::path DefaultItemDataFile();

// Rules every data file shares. Lines end at "\n" (a "\r" before it belongs to the
// ending); a leading UTF-8 byte order mark is dropped.
std::vector<std::string_view> SplitDataLines(std::string_view text);
std::string_view TrimWhiteSpace(std::string_view text);
// A decimal integer in the invariant culture: an optional sign and digits only, no
// blanks, no digit grouping, within 32 bits.
std::optional<std::int32_t> ParseDataInteger(std::string_view text);
// The whole file, or nothing (with a logged error) when it cannot be read.
std::optional<std::string> ReadDataFile(const std::filesystem::path& file);

}  // namespace sf
