// One connection to a Redis server through hiredis: commands go as argument vectors
// (binary safe, so no room name can change what a command does), every call has a
// timeout, and a connection that failed is dropped and made again on the next call,
// at most once a second so an unreachable server costs a caller little.
// Not thread-safe: one thread, or one lock, per connection.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct redisContext;
struct redisReply;

namespace sf {

// "redis://HOST[:PORT]" (PORT 6379 when left out); anything else is refused with `error` set.
struct RedisAddress {
    std::string host;
    int port = 6379;
    static std::optional<RedisAddress> Parse(const std::string& url, std::string& error);
    std::string Describe() const;
};

struct RedisReplyDeleter {
    void operator()(redisReply* reply) const;
};
using RedisReplyPtr = std::unique_ptr<redisReply, RedisReplyDeleter>;

class RedisConnection {
public:
    RedisConnection(RedisAddress address, std::chrono::milliseconds timeout);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    // The replies of the commands, sent together; empty when the server could not be
    // reached or a reply did not come (`LastError` says why). A reply may be a Redis error.
    std::vector<RedisReplyPtr> Run(const std::vector<std::vector<std::string>>& commands);
    RedisReplyPtr Run(const std::vector<std::string>& command);
    const std::string& LastError() const { return lastError; }

private:
    bool EnsureConnected();
    void Drop(const std::string& why);

    RedisAddress address;
    std::chrono::milliseconds timeout;
    redisContext* context = nullptr;
    std::chrono::steady_clock::time_point nextAttempt{};
    std::string lastError;
};

// Reply readers that check the reply's type; null replies read as nothing.
std::optional<std::string> ReplyText(const redisReply* reply);
std::optional<long long> ReplyInteger(const redisReply* reply);
bool IsReplyError(const redisReply* reply);

}  // namespace sf
