/*
 * Issues and checks signed device tokens, and hands payloads to the listeners subscribed under a
 * token. MintToken and UserOfToken share no table: both run Signature over the same text, so a
 * token is checked from its own characters and the key. Subscribe and Unsubscribe keep two maps in
 * step under one mutex, token to listeners and subscription back to token. Deliver reads the first
 * of them and formats the payload once with MakeStreamEvent for all its listeners.
 */
#include "cloudd/core/PushRelay.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <utility>

namespace sf::cloudd {

namespace {

constexpr size_t kNonceBytes = 16;
// A SHA-256 digest is 32 bytes and ToHex writes two digits for each.
constexpr size_t kSignatureHexDigits = 64;

std::string ToHex(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

}  // namespace

PushRelay::PushRelay(std::string key) : key(std::move(key)) {}

std::string PushRelay::Signature(std::string_view signedPart) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(), digest, &length);
    return ToHex(digest, length);
}

std::string PushRelay::MintToken(const std::string& userId) const {
    // UserOfToken cuts the user id at the first dot, so an id such as "a.b" would come back as
    // "a"; it gets no token.
    if (!IsOn() || userId.empty() || userId.find('.') != std::string::npos) return "";
    unsigned char nonce[kNonceBytes];
    if (RAND_bytes(nonce, sizeof nonce) != 1) return "";
    const std::string signedPart = userId + "." + ToHex(nonce, sizeof nonce);
    return signedPart + "." + Signature(signedPart);
}

std::optional<std::string> PushRelay::UserOfToken(std::string_view token) const {
    if (!IsOn()) return std::nullopt;
    const size_t lastDot = token.rfind('.');
    // The exact length must hold before the comparison below, which reads 64 characters from both
    // buffers.
    if (lastDot == std::string_view::npos || token.size() - lastDot - 1 != kSignatureHexDigits)
        return std::nullopt;
    const std::string_view signedPart = token.substr(0, lastDot);
    const size_t firstDot = signedPart.find('.');
    if (firstDot == 0 || firstDot == std::string_view::npos) return std::nullopt;
    const std::string expected = Signature(signedPart);
    // Unlike ==, CRYPTO_memcmp takes a time that does not depend on where the texts first differ.
    if (CRYPTO_memcmp(expected.data(), token.data() + lastDot + 1, kSignatureHexDigits) != 0)
        return std::nullopt;
    return std::string(signedPart.substr(0, firstDot));
}

uint64_t PushRelay::Subscribe(const std::string& token, Listener listener) {
    std::lock_guard lock(mutex);
    const uint64_t subscription = nextSubscription++;
    listenersOfToken[token].emplace_back(subscription, std::move(listener));
    tokenOfSubscription[subscription] = token;
    return subscription;
}

// An unknown or already removed subscription is ignored. A Deliver that copied the list earlier
// may still call the listener after this returns.
void PushRelay::Unsubscribe(uint64_t subscription) {
    std::lock_guard lock(mutex);
    const auto found = tokenOfSubscription.find(subscription);
    if (found == tokenOfSubscription.end()) return;
    const auto listeners = listenersOfToken.find(found->second);
    if (listeners != listenersOfToken.end()) {
        std::erase_if(listeners->second, [subscription](const auto& entry) { return entry.first == subscription; });
        if (listeners->second.empty()) listenersOfToken.erase(listeners);
    }
    // Erased last, because found->second is the key for the lookup above.
    tokenOfSubscription.erase(found);
}

size_t PushRelay::Deliver(const std::string& token, std::string_view payload) {
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(mutex);
        const auto found = listenersOfToken.find(token);
        if (found == listenersOfToken.end()) return 0;
        for (const auto& entry : found->second) listeners.push_back(entry.second);
    }
    // The lock is released by now, so a listener may itself call Subscribe or Unsubscribe without
    // deadlocking.
    const std::string event = MakeStreamEvent(payload);
    for (const Listener& listener : listeners) listener(event);
    return listeners.size();
}

size_t PushRelay::OpenStreamCount() const {
    std::lock_guard lock(mutex);
    return tokenOfSubscription.size();
}

// "a\r\nb" becomes "data: a\ndata: b\n\n"; an empty payload still gives one empty data line.
std::string MakeStreamEvent(std::string_view payload) {
    std::string event;
    event.reserve(payload.size() + 16);
    size_t start = 0;
    while (true) {
        size_t end = payload.find('\n', start);
        std::string_view line = payload.substr(start, end == std::string_view::npos ? end : end - start);
        // Every "\r" ending the line goes: a reader takes one more off a line it still ends.
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        event += "data: ";
        event += line;
        event += '\n';
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    event += '\n';
    return event;
}

}  // namespace sf::cloudd
