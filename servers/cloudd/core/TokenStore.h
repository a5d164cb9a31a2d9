// The device tokens: random secrets handed to a device once, known to the server
// only as SHA-256 hashes, each naming the user it speaks for. Thread-safe.
#pragma once

#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sf::cloudd {

class TokenStore {
public:
    // 64 hex digits from the system's cryptographic random source.
    static std::string CreateToken();
    static std::string HashToken(std::string_view token);
    // True when both texts are equal, taking the same time wherever they differ.
    static bool AreEqualSecrets(std::string_view left, std::string_view right);

    void Add(const std::string& hash, const std::string& userId);
    std::optional<std::string> FindUser(std::string_view token) const;

private:
    mutable std::shared_mutex mutex;
    std::unordered_map<std::string, std::string> userOfHash;
};

}  // namespace sf::cloudd
