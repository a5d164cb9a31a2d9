/*
 * Replaces small files whole and reads them back under a size limit. A write goes to its own
 * temporary file, is flushed and closed, and only then renamed over the target; any failure before
 * that leaves the old file untouched.
 */
#include "platform/device/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "base/Log.h"

namespace sf {

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
    static std::atomic<unsigned> sequence{0};
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    // Process id and counter keep two writers, in different processes or threads, off the same
    // temporary file. It sits in the target's folder because rename cannot cross file systems.
    const std::filesystem::path temporary =
        path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(sequence++);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        LogError("Cannot write " + path.string());
        return false;
    }
    std::size_t written = 0;
    bool isWritten = true;
    // A write may take only part of the text, so the loop goes on from what was accepted.
    while (written < text.size()) {
        const ssize_t result = ::write(descriptor, text.data() + written, text.size() - written);
        if (result < 0) {
            if (errno == EINTR) continue;
            isWritten = false;
            break;
        }
        written += static_cast<std::size_t>(result);
    }
    isWritten = isWritten && ::fsync(descriptor) == 0;
    // Close comes first in the expression so the descriptor is released even after a failed write.
    isWritten = ::close(descriptor) == 0 && isWritten;
    if (!isWritten || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        LogError("Cannot write " + path.string());
        return false;
    }
    return true;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maximumBytes) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maximumBytes) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return text;
}

}  // namespace sf
