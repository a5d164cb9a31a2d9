/*
 * Turns a resource path into a file path below a root and reads that file whole. LoadText and
 * Exists both go through FileFor, so a path refused there is not looked up on disk. LoadText logs
 * each of its failures, while Exists just answers false.
 */
#include "platform/engine/TextResources.h"

#include <fstream>
#include <sstream>

#include "base/Log.h"

namespace sf {

TextResources::TextResources() : rootPath(SQUADFALL_DATA_DIR) {}

std::optional<std::filesystem::path> TextResources::FileFor(std::string_view resourcePath,
                                                            std::string_view extension) const {
    std::string_view relative = resourcePath;
    if (relative.starts_with("Data/")) relative.remove_prefix(5);
    // An absolute path would replace rootPath in the join below, and a NUL would cut the name
    // short when the system opens it.
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string_view::npos ||
        relative.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::filesystem::path path(relative);
    for (const auto& part : path) {
        // A trailing slash, as in "Item/", yields an empty last part and is refused here.
        if (part == ".." || part == "." || part.empty()) return std::nullopt;
    }
    return rootPath / (std::string(relative) + std::string(extension));
}

std::optional<std::string> TextResources::LoadText(std::string_view resourcePath) const {
    const auto file = FileFor(resourcePath);
    if (!file) {
        LogError("Resource path refused: \"" + std::string(resourcePath) + "\"");
        return std::nullopt;
    }
    std::ifstream stream(*file, std::ios::binary);
    if (!stream) {
        LogError("Resource not found: \"" + std::string(resourcePath) + "\"");
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file gives an empty string, not nullopt.
    text << stream.rdbuf();
    return text.str();
}

bool TextResources::Exists(std::string_view resourcePath) const {
    const auto file = FileFor(resourcePath);
    std::error_code error;
    return file && std::filesystem::is_regular_file(*file, error);
}

}  // namespace sf
