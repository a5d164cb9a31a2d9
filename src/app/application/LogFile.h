// Writes every engine log line to a file, one per line:
//   2026-12-22T21:14:15.123Z E Resource not found: "Data/Item/ItemData"
// (UTC time, level letter I/W/E, the line). Lines are flushed as written so a
// killed process loses nothing. A file over 4 MB at start is moved to
// "<name>.old" first, replacing the previous one, so logs never fill the phone.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "base/Log.h"

namespace sf {

class LogFile {
public:
    // Opens (appending) or fails with a message on the terminal; isOpen() tells.
    explicit LogFile(std::filesystem::path path);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return stream.is_open(); }
    const std::filesystem::path& path() const { return filePath; }

    // "I", "W" or "E" and the timestamp format, shared with the terminal sink.
    static std::string FormatLine(LogLevel level, std::string_view line);

private:
    std::filesystem::path filePath;
    std::ofstream stream;
    std::unique_ptr<LogSinkHandle> sink;
};

}  // namespace sf
