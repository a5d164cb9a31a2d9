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

    void Add(const std::string& hash, const std::string& userId);
    // The user of a token, given its hash (HashToken).
    std::optional<std::string> FindUserByHash(const std::string& hash) const;

private:
    mutable std::shared_mutex mutex;
    std::unordered_map<std::string, std::string> userOfHash;
};

}  // namespace sf::cloudd
