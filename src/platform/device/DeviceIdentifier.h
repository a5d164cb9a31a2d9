// The stable identifier of one installation, kept in the data folder as the file
// "device_id": one line of 32 lower-case hex digits (128 bits from the system's
// cryptographic random source), written once and read on every later run.
// Creation is atomic: the id is written and flushed to a temporary file that is
// then linked into place, so a killed process never leaves a half-written id and
// two processes starting at once agree on one id.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

// The id stored in `dataFolder`, created first when missing or unreadable. When
// the folder cannot be written the error is logged and a fresh id is returned
// that lasts only this run.
std::string LoadOrCreateDeviceIdentifier(const std::filesystem::path& dataFolder);

// 32 lower-case hex digits from the cryptographic random source; empty when it fails.
std::string GenerateDeviceIdentifier();

bool IsValidDeviceIdentifier(std::string_view text);

}  // namespace sf
