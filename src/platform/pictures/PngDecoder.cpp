/*
 * Rejects input by signature, then by the size in its header, and only afterwards allocates and
 * decodes the pixels.
 */
#include "platform/pictures/PngDecoder.h"

#include <png.h>

#include <cstring>

namespace sf {

std::optional<Picture> DecodePng(const std::vector<std::uint8_t>& bytes, int maxSide) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return std::nullopt;
    // The header alone gives the size, so an oversized picture is turned away before the resize
    // below can ask for its memory.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Must be set before PNG_IMAGE_SIZE, which depends on it: RGBA takes four bytes per pixel, so
    // 10 by 10 needs 400.
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    if (!picture.isValid()) return std::nullopt;
    return picture;
}

}  // namespace sf
