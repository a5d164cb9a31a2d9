/*
 * Writes each content error as one log line and adds it to a count. Excerpt makes file text fit
 * for quoting, and JsonPointer relies on it for keys.
 */
#include "platform/content/ContentErrors.h"

#include "base/Log.h"

namespace sf {

void ContentErrors::Report(std::string_view file, std::string_view jsonPath, std::string_view message) {
    ++errorCount;
    LogError(std::string(file) + ": " + std::string(jsonPath.empty() ? "/" : jsonPath) + ": " +
             std::string(message));
}

void ContentErrors::ReportFile(std::string_view file, std::string_view message) {
    ++errorCount;
    LogError(std::string(file) + ": " + std::string(message));
}

std::string Excerpt(std::string_view text, std::size_t length) {
    std::string excerpt;
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative where char is signed,
    // and would turn into '?'.
    for (const char c : text.substr(0, length))
        excerpt += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (text.size() > length) excerpt += "...";
    return excerpt;
}

std::string JsonPointer(std::string_view parent, std::string_view key) {
    std::string pointer(parent);
    pointer += '/';
    // The key is cut before it is escaped, so the limit counts raw bytes; "a/b~c" becomes
    // "a~1b~0c".
    for (const char c : Excerpt(key)) {
        if (c == '~') {
            pointer += "~0";
        } else if (c == '/') {
            pointer += "~1";
        } else {
            pointer += c;
        }
    }
    return pointer;
}

std::string JsonPointer(std::string_view parent, std::size_t index) {
    return std::string(parent) + "/" + std::to_string(index);
}

}  // namespace sf
