/*
 * Writes RGBA images as 8-bit PNG files and reads PNG files back into the same form through
 * libpng. Writing goes to a neighbouring .partial file that is renamed once complete, so a failed
 * write leaves the final name untouched. libpng reports errors by jumping back to the setjmp call,
 * where each function frees its structs, logs and gives up.
 */
#include "client/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "base/Log.h"

namespace sf {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool WritePngFile(const std::filesystem::path& path, const RgbaImage& image) {
    // The row addresses below are computed from width and height alone, so the buffer must match
    // them exactly: 2x3 needs 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        LogError("PNG: image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                 " has the wrong number of pixels");
        return false;
    }
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        // The handle lives in this inner block so that the file is closed before the rename.
        FileHandle file(std::fopen(partial.c_str(), "wb"));
        if (!file) {
            LogError("PNG: cannot write " + partial.string());
            return false;
        }
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        // The order matters: png_jmpbuf needs a valid png, so the null checks come first.
        if (!png || !info || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            LogError("PNG: writing " + path.string() + " failed");
            return false;
        }
        png_init_io(png, file.get());
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int row = 0; row < image.height; ++row) {
            png_write_row(png, image.pixels.data() + static_cast<std::size_t>(row) * image.width * 4);
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        // Data may still sit in the stdio buffer, so a full disk can first show up here.
        if (std::fflush(file.get()) != 0) {
            LogError("PNG: cannot write " + partial.string());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        LogError("PNG: cannot move the screenshot to " + path.string() + ": " + error.message());
        return false;
    }
    return true;
}

std::optional<RgbaImage> ReadPngFile(const std::filesystem::path& path) {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        LogError("PNG: cannot read " + path.string());
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    RgbaImage image;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        LogError("PNG: " + path.string() + " is not a readable PNG");
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // These settings bring every colour type to 8-bit RGBA: palettes and low bit depths are
    // widened, 16 bits cut to 8, grey turned into RGB, and a missing alpha filled with 255. They
    // must precede png_read_update_info, which applies them to the row layout.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    // The row pointers lead into image.pixels, which must not be resized until the read is done.
    std::vector<png_bytep> rows(image.height);
    for (int row = 0; row < image.height; ++row) {
        rows[row] = image.pixels.data() + static_cast<std::size_t>(row) * image.width * 4;
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

}  // namespace sf
