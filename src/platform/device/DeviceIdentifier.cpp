/*
 * Keeps one random identifier per data folder: a valid stored one is returned, otherwise a new one
 * is generated and stored. The new id is written in full to a temporary file and then linked into
 * place, so processes starting together settle on one id. When generating or storing fails, the
 * caller still gets an id, but it lasts only for this run.
 */
#include "platform/device/DeviceIdentifier.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include "base/Log.h"

namespace sf {
namespace {

// Each byte becomes two hex digits, so an identifier is 32 characters long.
constexpr std::size_t kIdentifierBytes = 16;
constexpr const char* kFileName = "device_id";

std::optional<std::string> ReadIdentifier(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text;
    std::getline(file, text);
    // A short, overlong or otherwise altered line counts as no identifier, just like a missing
    // file.
    if (!IsValidDeviceIdentifier(text)) return std::nullopt;
    return text;
}

// Writes the id to a fresh temporary file beside `path` and flushes it to disk.
std::optional<std::filesystem::path> WriteTemporary(const std::filesystem::path& path,
                                                    const std::string& id) {
    // The process id and eight random digits keep the name unique, and O_EXCL refuses to reuse a
    // file that is already there.
    const std::filesystem::path temporary =
        path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + GenerateDeviceIdentifier().substr(0, 8);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) return std::nullopt;
    const std::string line = id + "\n";
    // A partial write counts as a failure, and the flush is only tried after a full one.
    const bool isWritten =
        ::write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
        ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!isWritten) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return temporary;
}

}  // namespace

// Accepts lowercase digits only, which is what GenerateDeviceIdentifier writes.
bool IsValidDeviceIdentifier(std::string_view text) {
    if (text.size() != kIdentifierBytes * 2) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string GenerateDeviceIdentifier() {
    std::array<unsigned char, kIdentifierBytes> bytes{};
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop runs
    // until all 16 are filled. An empty result tells the caller the source failed.
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            LogError(std::string("Device: the random source failed: ") + std::strerror(errno));
            return {};
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        // High half first: byte 0xa7 becomes "a7".
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0x0f]);
    }
    return text;
}

std::string LoadOrCreateDeviceIdentifier(const std::filesystem::path& dataFolder) {
    const std::filesystem::path path = dataFolder / kFileName;
    if (auto stored = ReadIdentifier(path)) return *stored;

    std::string id = GenerateDeviceIdentifier();
    if (id.empty()) {
        // No cryptographic source: an id for this run only, never stored, so a later run retries.
        std::random_device device;
        static constexpr char kHex[] = "0123456789abcdef";
        for (std::size_t i = 0; i < kIdentifierBytes * 2; ++i) id.push_back(kHex[device() % 16]);
        return id;
    }
    std::error_code error;
    // The error is not checked here; a folder that could not be made shows up as a failed
    // temporary file below.
    std::filesystem::create_directories(dataFolder, error);
    const auto temporary = WriteTemporary(path, id);
    if (!temporary) {
        LogError("Device: cannot write " + path.string() + "; the device id lasts only this run");
        return id;
    }
    const bool existed = std::filesystem::exists(path, error);
    // Unlike rename, link fails when the name already exists, so it cannot overwrite an id another
    // process has just stored.
    if (!existed && ::link(temporary->c_str(), path.c_str()) == 0) {
        ::unlink(temporary->c_str());
        return id;
    }
    if (auto winner = ReadIdentifier(path)) {
        // Another process created it first (or it appeared meanwhile): theirs holds.
        ::unlink(temporary->c_str());
        return *winner;
    }
    // The stored file is damaged: it identifies nothing, so a new id replaces it.
    LogError("Device: " + path.string() + " is damaged; a new device id replaces it");
    // Here overwriting is wanted, so rename is used; it also removes the temporary name.
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
        ::unlink(temporary->c_str());
        LogError("Device: cannot replace " + path.string() + "; the device id lasts only this run");
    }
    return id;
}

}  // namespace sf
