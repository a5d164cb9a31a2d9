// The push relay's key, its device push tokens and the open notification streams.
// A push token is "<user id>.<32 hex nonce>.<HMAC-SHA256 of both under the relay key,
// 64 hex>": only this server can issue one, and it names the user it belongs to. The
// key is a server setting that no device ever holds; without one the relay is off.
// Streams subscribe by token; Deliver hands an event to every stream of a token.
// Thread-safe: streams live on the front's loops, deliveries come from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sf::cloudd {

class PushRelay {
public:
    // The event text of one delivery; called on the delivering thread, so it must be quick.
    using Listener = std::function<void(const std::string& eventText)>;

    explicit PushRelay(std::string key);

    bool IsOn() const { return !key.empty(); }
    // A new token for userId (random nonce); empty when the relay is off.
    std::string MintToken(const std::string& userId) const;
    // The user a token was issued to; nothing for anything this server did not issue.
    std::optional<std::string> UserOfToken(std::string_view token) const;

    uint64_t Subscribe(const std::string& token, Listener listener);
    void Unsubscribe(uint64_t subscription);
    // Hands the payload to every stream open with token; returns how many.
    size_t Deliver(const std::string& token, std::string_view payload);
    size_t OpenStreamCount() const;

private:
    std::string Signature(std::string_view signedPart) const;

    const std::string key;
    mutable std::mutex mutex;
    uint64_t nextSubscription = 1;
    std::unordered_map<std::string, std::vector<std::pair<uint64_t, Listener>>> listenersOfToken;
    std::unordered_map<uint64_t, std::string> tokenOfSubscription;
};

// One server-sent event carrying payload: each of its lines after "data: ", then a blank
// line; a reader that joins the data lines with "\n" gets the payload back, less the
// "\r"s ending its lines.
std::string MakeStreamEvent(std::string_view payload);

}  // namespace sf::cloudd
