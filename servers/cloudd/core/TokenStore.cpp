/*
 * Makes random tokens, hashes them and maps each hash to its user in memory. A token from
 * CreateToken goes through HashToken before Add or FindUserByHash, which expect the hash and do
 * not compute it. Lookups share the lock, while Add takes it alone.
 */
#include "cloudd/core/TokenStore.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <mutex>
#include <stdexcept>

namespace sf::cloudd {
namespace {

std::string ToHex(const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // High half first, two digits per byte: 0xA7 becomes "a7".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace

std::string TokenStore::CreateToken() {
    unsigned char bytes[32];
    // Without a working random source no token may be handed out at all.
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no cryptographic random source");
    return ToHex(bytes, sizeof bytes);
}

std::string TokenStore::HashToken(std::string_view token) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    return ToHex(digest, sizeof digest);
}

void TokenStore::Add(const std::string& hash, const std::string& userId) {
    std::unique_lock lock(mutex);
    // A hash that is already present gets the new user.
    userOfHash[hash] = userId;
}

std::optional<std::string> TokenStore::FindUserByHash(const std::string& hash) const {
    std::shared_lock lock(mutex);
    const auto found = userOfHash.find(hash);
    if (found == userOfHash.end()) return std::nullopt;
    // The copy is made while the lock is held.
    return found->second;
}

}  // namespace sf::cloudd
