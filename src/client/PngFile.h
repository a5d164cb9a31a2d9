// Reads and writes 8-bit RGBA PNG files (screenshots). Rows are top first.
// Writing goes to a temporary file renamed into place, so a killed run never
// leaves half a PNG under the requested name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace sf {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4, top row first
};

// False (with a logged reason) when the image is malformed or the file cannot be written.
bool WritePngFile(const std::filesystem::path& path, const RgbaImage& image);
// Nothing (with a logged reason) when the file is missing or not a PNG.
std::optional<RgbaImage> ReadPngFile(const std::filesystem::path& path);

}  // namespace sf
