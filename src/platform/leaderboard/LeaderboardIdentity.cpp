/*
 * Loads the local user from a small JSON file, creating and storing a new one when no usable
 * identity is found. Both public operations go through the same load step, so setting a name keeps
 * a readable id. A user is handed out only after being read from disk or written to it.
 */
#include "platform/leaderboard/LeaderboardIdentity.h"

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/DeviceIdentifier.h"

namespace sf {
namespace {

// Counted in bytes: 16 two-byte letters already fill it.
constexpr std::size_t kMaximumNameBytes = 32;

std::optional<LeaderboardUser> ReadIdentity(const std::filesystem::path& path) {
    const auto text = ReadSmallFile(path, 64 * 1024);
    if (!text) return std::nullopt;
    // Parsing without exceptions yields a discarded value for bad JSON, which the object check
    // rejects.
    const nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
    if (!value.is_object()) return std::nullopt;
    const auto id = value.find("id");
    const auto name = value.find("name");
    if (id == value.end() || !id->is_string() || !IsValidDeviceIdentifier(id->get<std::string>())) {
        return std::nullopt;
    }
    LeaderboardUser user{id->get<std::string>(), {}};
    // A missing or non-text name leaves the id usable and the name empty.
    if (name != value.end() && name->is_string()) user.userName = name->get<std::string>();
    return user;
}

bool WriteIdentity(const std::filesystem::path& path, const LeaderboardUser& user) {
    const nlohmann::json value = {{"id", user.id}, {"name", user.userName}};
    // The replace handler substitutes invalid UTF-8; the default one would throw.
    return WriteFileAtomically(path,
                               value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

std::string CleanName(std::string_view name) {
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
    std::string clean;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean.push_back(c);
    }
    // With 31 ASCII bytes and a two-byte letter, byte 32 is a continuation byte, so the cut moves
    // back to 31 and drops the whole letter.
    if (clean.size() <= kMaximumNameBytes) return clean;
    // Cut at a character boundary so the name stays valid UTF-8.
    std::size_t end = kMaximumNameBytes;
    while (end > 0 && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80) --end;
    return clean.substr(0, end);
}

}  // namespace

std::filesystem::path LeaderboardIdentity::FilePath(const std::filesystem::path& dataFolder) {
    return dataFolder / "leaderboard_identity.json";
}

std::optional<LeaderboardUser> LeaderboardIdentity::LoadOrCreate(const std::filesystem::path& dataFolder) {
    const std::filesystem::path path = FilePath(dataFolder);
    if (auto stored = ReadIdentity(path)) return stored;
    std::error_code error;
    // Only decides whether to log; the error code overload keeps a failed check from throwing.
    if (std::filesystem::exists(path, error)) {
        LogError("Leaderboard: " + path.string() + " is damaged; a new local identity replaces it");
    }
    LeaderboardUser user{GenerateDeviceIdentifier(), {}};
    // An unsaved id would differ on the next run, so none is returned.
    if (user.id.empty() || !WriteIdentity(path, user)) return std::nullopt;
    return user;
}

bool LeaderboardIdentity::SetUserName(const std::filesystem::path& dataFolder, std::string_view name) {
    auto user = LoadOrCreate(dataFolder);
    if (!user) return false;
    user->userName = CleanName(name);
    return WriteIdentity(FilePath(dataFolder), *user);
}

}  // namespace sf
