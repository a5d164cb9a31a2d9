/*
 * Stores one picture per file and reads it back only if the bytes are intact and the key matches.
 * Writing builds the whole file in memory, ends it with a checksum, and renames a temporary file
 * over the target. Reading checks length, magic, dimensions, checksum and key in that order, so
 * each step can rely on the ones before. Append and Take must agree on byte order, and both sides
 * on the header offsets.
 */
#include "platform/pictures/PictureCacheFile.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace sf {
namespace {

// Has no terminating zero, so each use passes the length 8.
constexpr char kMagic[8] = {'S', 'F', 'P', 'I', 'C', 'T', '0', '1'};
// Magic at 0, key at 8, width at 16, height at 20, pixels from 24.
constexpr std::size_t kHeaderSize = 8 + 8 + 4 + 4;
constexpr std::uint32_t kMaximumSide = 8192;

std::uint64_t Fnv1a(const std::string& bytes, std::size_t length) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < length; ++i) {
        // Without the unsigned cast a byte of 0x80 or more could be sign-extended and flip the
        // upper bits of the hash.
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

template <typename Number>
void Append(std::string& bytes, Number value) {
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The caller must make sure that sizeof(Number) bytes exist at this offset. Each byte is widened
// before the shift, as a shift of up to 56 bits would not fit an int.
template <typename Number>
Number Take(const std::string& bytes, std::size_t at) {
    Number value = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        value |= static_cast<Number>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::optional<Picture> ReadPictureCacheFile(const std::filesystem::path& path, std::uint64_t key,
                                            PictureFileState* state) {
    const auto report = [&](PictureFileState value) {
        if (state) *state = value;
        return std::nullopt;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return report(PictureFileState::Missing);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // At least 32 bytes must be there before the fixed offsets and the trailing checksum are read.
    if (bytes.size() < kHeaderSize + 8 || std::memcmp(bytes.data(), kMagic, 8) != 0)
        return report(PictureFileState::Damaged);
    const std::uint32_t width = Take<std::uint32_t>(bytes, 16), height = Take<std::uint32_t>(bytes, 20);
    // The sides are bounded before they are multiplied. The length must match exactly: a 2x3
    // picture takes 24 + 24 + 8 = 56 bytes.
    if (width == 0 || height == 0 || width > kMaximumSide || height > kMaximumSide ||
        bytes.size() != kHeaderSize + static_cast<std::size_t>(width) * height * 4 + 8) {
        return report(PictureFileState::Damaged);
    }
    if (Take<std::uint64_t>(bytes, bytes.size() - 8) != Fnv1a(bytes, bytes.size() - 8))
        return report(PictureFileState::Damaged);
    // Compared after the checksum, so Stale means an intact file made with another key.
    if (Take<std::uint64_t>(bytes, 8) != key) return report(PictureFileState::Stale);
    Picture picture{static_cast<int>(width), static_cast<int>(height), {}};
    picture.pixels.assign(bytes.begin() + kHeaderSize, bytes.end() - 8);
    if (state) *state = PictureFileState::Read;
    return picture;
}

bool WritePictureCacheFile(const std::filesystem::path& path, const Picture& picture, std::uint64_t key) {
    if (!picture.isValid()) return false;
    std::string bytes(kMagic, 8);
    Append<std::uint64_t>(bytes, key);
    Append<std::uint32_t>(bytes, static_cast<std::uint32_t>(picture.width));
    Append<std::uint32_t>(bytes, static_cast<std::uint32_t>(picture.height));
    bytes.append(reinterpret_cast<const char*>(picture.pixels.data()), picture.pixels.size());
    Append<std::uint64_t>(bytes, Fnv1a(bytes, bytes.size()));
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return false;
    std::filesystem::path temporary = path;
    // The process id keeps two running programs from writing to the same temporary file.
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the stream state before the
        // rename.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace sf
