// The player's own social identity, configured by hand since no social network
// is reachable: the file "social_identity.json" in the data folder,
//   {"id": "1234567890", "name": "Ann Lee", "email": "ann@example.com",
//    "link": "https://social.example/ann", "picture": "https://social.example/ann.png"}
// id: 1 to 64 letters, digits, '.', '_' or '-' (it names cloud nodes); name up to
// 64 bytes of text; email optional; link and picture empty or http(s) addresses.
// Also how a profile query is answered from it, in the graph answer form.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct SocialIdentity {
    std::string id;
    std::string name;
    std::string email;
    std::string link;
    std::string picture;

    static std::filesystem::path FilePath(const std::filesystem::path& dataFolder);
    // Nothing, with `error` saying why, when the file is missing or does not hold a valid identity.
    static std::optional<SocialIdentity> Load(const std::filesystem::path& dataFolder, std::string& error);
    static std::optional<SocialIdentity> Parse(std::string_view text, std::string& error);
};

// The answer to "/me?fields=..." in the graph form: {"id": ..., "name": ...,
// "email": ..., "link": ..., "picture": {"data": {"url": ...}}}, members as asked
// ("picture.type(normal)" asks for the picture) and as permitted (email needs
// "email", link needs "user_link"). Nothing, with `error`, for other queries.
std::optional<std::string> AnswerProfileQuery(const SocialIdentity& identity, std::string_view query,
                                              const std::vector<std::string>& grantedPermissions,
                                              std::string& error);

// The read permissions this service can grant: "public_profile", "email", "user_link".
std::vector<std::string> GrantablePermissions(const std::vector<std::string>& requested);

}  // namespace sf
