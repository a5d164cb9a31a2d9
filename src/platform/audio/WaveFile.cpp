// Layout (little endian): "RIFF" size "WAVE", "fmt " 16: format 1 (PCM), channels,
// rate, bytes per second, block align, 16 bits; "data" size samples; "sfck" 16:
// recipe key (8 bytes), FNV-1a 64 of the data chunk's bytes (8 bytes).
#include "platform/audio/WaveFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"

namespace sf {
namespace {

// Low byte first whatever the machine's own order; bits above the lowest 16 are dropped.
void PutU16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}
void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, value & 0xffff);
    PutU16(out, value >> 16);
}
void PutU64(std::string& out, std::uint64_t value) {
    PutU32(out, static_cast<std::uint32_t>(value));
    PutU32(out, static_cast<std::uint32_t>(value >> 32));
}
std::uint32_t GetU16(const std::string& in, std::size_t at) {
    // Without the unsigned casts a byte such as 0xff could turn negative and set all the higher
    // bits. Nothing checks `at` here, so callers must first know the file is long enough.
    return static_cast<unsigned char>(in[at]) | (static_cast<unsigned char>(in[at + 1]) << 8);
}
std::uint32_t GetU32(const std::string& in, std::size_t at) {
    return GetU16(in, at) | (GetU16(in, at + 2) << 16);
}
std::uint64_t GetU64(const std::string& in, std::size_t at) {
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    return GetU32(in, at) | (static_cast<std::uint64_t>(GetU32(in, at + 4)) << 32);
}

// The multiplication wraps modulo 2^64 by design. Writer and reader share this function, so
// changing either constant makes the files already on disk read as Damaged.
std::uint64_t HashBytes(const std::string& bytes, std::size_t at, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = at; i < at + size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

bool WriteWaveFile(const std::filesystem::path& path, const RenderedSound& sound, std::uint64_t recipeKey) {
    std::string data;
    data.reserve(sound.samples.size() * 2);
    for (const float sample : sound.samples) {
        // Scaling by 32767 keeps both ends symmetric: 0.5 becomes 16384, -1 becomes -32767, and
        // -32768 is never written.
        const long value = std::lround(std::clamp(static_cast<double>(sample), -1.0, 1.0) * 32767);
        PutU16(data,
               static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))));
    }
    const std::uint32_t channels = static_cast<std::uint32_t>(sound.channels);
    const std::uint32_t rate = static_cast<std::uint32_t>(sound.sampleRate);
    std::string file = "RIFF";
    // Counts everything after this field, so the file's length minus 8. One second of mono at
    // 48,000 Hz has 96,000 data bytes, giving 96,060 here and a file of 96,068.
    PutU32(file, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size() + 8 + 16));
    file += "WAVEfmt ";
    PutU32(file, 16);
    PutU16(file, 1);
    PutU16(file, channels);
    PutU32(file, rate);
    PutU32(file, rate * channels * 2);
    PutU16(file, channels * 2);
    PutU16(file, 16);
    file += "data";
    PutU32(file, static_cast<std::uint32_t>(data.size()));
    file += data;
    file += "sfck";
    PutU32(file, 16);
    PutU64(file, recipeKey);
    PutU64(file, HashBytes(data, 0, data.size()));

    // A name of its own per writer, so two threads rendering the same clip never share a file.
    static std::atomic<unsigned> writes{0};
    // The temporary file stays in the target's directory, so the rename does not have to cross
    // file systems.
    std::filesystem::path temporary = path;
    temporary += ".partial-" +
                 std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()) % 100000) + "-" +
                 std::to_string(++writes);
    {
        // The inner scope closes the stream before the rename, which some platforms refuse for an
        // open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        // Flushing here brings out a late write error, such as a full disk, before the old file is
        // replaced; a failed open ends up here too.
        if (!out.flush()) {
            LogWarning("Sound cache: " + temporary.string() + " cannot be written");
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        LogWarning("Sound cache: " + path.string() + " cannot be replaced (" + error.message() + ")");
        // Overwrites `error`, so the message has to be logged first.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

// `state` is set ahead of each group of checks to what a failure there would mean, so every early
// return already carries its reason.
std::optional<RenderedSound> ReadWaveFile(const std::filesystem::path& path, std::uint64_t recipeKey,
                                          int sampleRate, WaveFileState* state) {
    WaveFileState ignored;
    if (state == nullptr) state = &ignored;
    *state = WaveFileState::Missing;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *state = WaveFileState::Damaged;
    constexpr std::size_t kHeader = 44;
    // 44 bytes of headers plus the 24-byte "sfck" chunk make 68 the smallest whole file, one with
    // no samples. The size test comes first because the reads below use fixed offsets.
    if (file.size() < kHeader + 24 || file.compare(0, 4, "RIFF") != 0 ||
        file.compare(8, 8, "WAVEfmt ") != 0) {
        return std::nullopt;
    }
    if (GetU32(file, 4) != file.size() - 8 || GetU32(file, 16) != 16 || GetU16(file, 20) != 1 ||
        GetU16(file, 34) != 16 || file.compare(36, 4, "data") != 0) {
        return std::nullopt;
    }
    const std::uint32_t channels = GetU16(file, 22);
    const std::size_t dataSize = GetU32(file, 40);
    // The exact size match proves that the samples and the closing chunk lie inside the file,
    // which the hash and the sample loop rely on.
    if ((channels != 1 && channels != 2) || GetU16(file, 32) != channels * 2 ||
        dataSize % (channels * 2) != 0 || file.size() != kHeader + dataSize + 24) {
        return std::nullopt;
    }
    const std::size_t check = kHeader + dataSize;
    // Checked before the key, so a broken file counts as Damaged even if its key is also out of
    // date. The hash covers only the samples, not the header.
    if (file.compare(check, 4, "sfck") != 0 || GetU32(file, check + 4) != 16 ||
        GetU64(file, check + 16) != HashBytes(file, kHeader, dataSize)) {
        return std::nullopt;
    }
    if (GetU64(file, check + 8) != recipeKey || GetU32(file, 24) != static_cast<std::uint32_t>(sampleRate)) {
        *state = WaveFileState::Stale;
        return std::nullopt;
    }
    RenderedSound sound;
    sound.sampleRate = sampleRate;
    sound.channels = static_cast<int>(channels);
    sound.samples.resize(dataSize / 2);
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        // The cast restores the sign: 0xffff becomes -1. `clippedSamples` is not stored in the
        // file and stays 0 for a clip read back.
        const auto value = static_cast<std::int16_t>(GetU16(file, kHeader + i * 2));
        sound.samples[i] = static_cast<float>(value) / 32767.0f;
    }
    *state = WaveFileState::Fresh;
    return sound;
}

}  // namespace sf
