/*
 * Wraps a blocking hiredis connection that opens on first use. Run connects if needed, queues the
 * commands, then collects one reply for each in the same order. A failure on the way drops the
 * connection and gives an empty result, with the reason kept in lastError. The reply readers at
 * the end turn a missing or unexpected reply into an empty value, so callers can pass on what Run
 * returned.
 */
#include "roomd/directory/RedisConnection.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <charconv>

namespace sf {
namespace {

constexpr auto kRetryInterval = std::chrono::seconds(1);

// Splits into whole seconds and the remaining microseconds: 1500 ms becomes 1 s and 500000 us.
timeval ToTimeval(std::chrono::milliseconds duration) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(duration.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((duration.count() % 1000) * 1000);
    return value;
}

}  // namespace

std::optional<RedisAddress> RedisAddress::Parse(const std::string& url, std::string& error) {
    static const std::string kScheme = "redis://";
    if (!url.starts_with(kScheme)) {
        error = "the directory must be redis://HOST[:PORT]";
        return std::nullopt;
    }
    std::string rest = url.substr(kScheme.size());
    if (rest.ends_with("/")) rest.pop_back();
    if (rest.find_first_of("@/?#") != std::string::npos) {
        error = "the directory must be redis://HOST[:PORT], without user, password, database or options";
        return std::nullopt;
    }
    RedisAddress address;
    const std::size_t colon = rest.rfind(':');
    // Without a colon, rfind gives npos and substr takes the whole text, leaving the port at its
    // default.
    address.host = rest.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string portText = rest.substr(colon + 1);
        int port = 0;
        const auto [end, failure] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // A colon with nothing after it is refused instead of falling back to the default port. A
        // negative number parses but fails the range check.
        if (portText.empty() || failure != std::errc{} || end != portText.data() + portText.size() ||
            port < 1 || port > 65535) {
            error = "the directory's port must be 1 to 65535";
            return std::nullopt;
        }
        address.port = port;
    }
    // Brackets and leftover colons refuse IPv6 addresses: "[::1]:6379" splits at the last colon
    // and leaves "[::1]" as the host.
    if (address.host.empty() || address.host.find_first_of(" \t[]:") != std::string::npos) {
        error = "the directory needs a host name or IPv4 address";
        return std::nullopt;
    }
    return address;
}

std::string RedisAddress::Describe() const { return "redis://" + host + ":" + std::to_string(port); }

void RedisReplyDeleter::operator()(redisReply* reply) const { freeReplyObject(reply); }

RedisConnection::RedisConnection(RedisAddress addressIn, std::chrono::milliseconds timeoutIn)
    : address(std::move(addressIn)), timeout(timeoutIn) {}

RedisConnection::~RedisConnection() {
    if (context) redisFree(context);
}

bool RedisConnection::EnsureConnected() {
    if (context) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextAttempt) return false;  // lastError still says why
    // Set before connecting, so the second counts from the start of an attempt, successful or not.
    // A connection made at 10.0 s and lost at 10.3 s is not retried until 11.0 s; calls in between
    // fail at once.
    nextAttempt = now + kRetryInterval;
    context = redisConnectWithTimeout(address.host.c_str(), address.port, ToTimeval(timeout));
    // hiredis reports most connection failures in a context that still has to be freed, which Drop
    // does; null means it could not allocate one.
    if (!context || context->err) {
        Drop(context ? context->errstr : "out of memory");
        return false;
    }
    // The connect timeout does not cover later reads and writes, so they get their own here.
    if (redisSetTimeout(context, ToTimeval(timeout)) != REDIS_OK) {
        Drop("cannot set the timeout");
        return false;
    }
    return true;
}

// The whole connection goes, because replies still on their way would otherwise be taken for
// answers to later commands. The reason arrives as a string of its own, so it outlives the context
// whose errstr it came from.
void RedisConnection::Drop(const std::string& why) {
    lastError = why.empty() ? "connection lost" : why;
    if (context) redisFree(context);
    context = nullptr;
}

std::vector<RedisReplyPtr> RedisConnection::Run(const std::vector<std::vector<std::string>>& commands) {
    if (!EnsureConnected()) return {};
    std::vector<const char*> arguments;
    std::vector<std::size_t> lengths;
    for (const std::vector<std::string>& command : commands) {
        arguments.clear();
        lengths.clear();
        for (const std::string& argument : command) {
            arguments.push_back(argument.data());
            lengths.push_back(argument.size());
        }
        // hiredis copies the formatted command into its output buffer, so the two vectors can be
        // reused for the next one. The lengths carry arguments containing zero bytes.
        if (redisAppendCommandArgv(context, static_cast<int>(arguments.size()), arguments.data(),
                                   lengths.data()) != REDIS_OK) {
            Drop(context->errstr);
            return {};
        }
    }
    std::vector<RedisReplyPtr> replies;
    replies.reserve(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        void* reply = nullptr;
        // The first call sends everything queued, then waits. If a later reply fails, those
        // already collected are freed and the caller gets none, although the server may have
        // carried out some commands.
        if (redisGetReply(context, &reply) != REDIS_OK || !reply) {
            Drop(context->errstr);
            return {};
        }
        replies.emplace_back(static_cast<redisReply*>(reply));
    }
    return replies;
}

RedisReplyPtr RedisConnection::Run(const std::vector<std::string>& command) {
    std::vector<RedisReplyPtr> replies = Run(std::vector<std::vector<std::string>>{command});
    return replies.empty() ? nullptr : std::move(replies.front());
}

// Uses the reply's length, so binary values with zero bytes come through whole. The nil reply for
// a missing key reads as nothing.
std::optional<std::string> ReplyText(const redisReply* reply) {
    if (!reply || (reply->type != REDIS_REPLY_STRING && reply->type != REDIS_REPLY_STATUS))
        return std::nullopt;
    return std::string(reply->str, reply->len);
}

std::optional<long long> ReplyInteger(const redisReply* reply) {
    if (!reply || reply->type != REDIS_REPLY_INTEGER) return std::nullopt;
    return reply->integer;
}

// A null reply counts as an error, so callers need no separate null check.
bool IsReplyError(const redisReply* reply) { return !reply || reply->type == REDIS_REPLY_ERROR; }

}  // namespace sf
