// The local user of the leaderboard service: a stable id made once per
// installation and a display name the player may set. Kept in the data folder as
// "leaderboard_identity.json", replaced atomically:
//   {"id": "<32 lower-case hex digits>", "name": "<display name or empty>"}
// A file that cannot be read is replaced by a new identity (and logged), since
// a damaged file identifies nobody.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/leaderboard/Leaderboard.h"

namespace sf {

class LeaderboardIdentity {
public:
    static std::filesystem::path FilePath(const std::filesystem::path& dataFolder);

    // The stored identity, created first when there is none; nothing when it cannot be stored.
    static std::optional<LeaderboardUser> LoadOrCreate(const std::filesystem::path& dataFolder);
    // Sets the display name (trimmed, at most 32 characters of text); false when it cannot be stored.
    static bool SetUserName(const std::filesystem::path& dataFolder, std::string_view name);
};

}  // namespace sf
