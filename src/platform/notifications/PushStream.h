// The device's notification stream from the cloud's push relay: a GET that the relay
// answers with server-sent events and keeps open. A worker thread holds it open while
// the game runs and reopens it after any end or failure, waiting 1 s, then twice as
// long each time up to 60 s (back to 1 s once a stream is open again). Each event's
// payload (its "data:" lines joined by "\n") is handed to the main thread; comment
// lines (the relay's heartbeat) are skipped, and a stream silent past the stall
// time counts as dead. Closing or destroying it stops the worker within a second.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/HttpClient.h"

namespace sf {

struct PushStreamSettings {
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds longestRetry{60000};
    // The relay writes a heartbeat every 15 s; three missed ones end the stream.
    std::chrono::seconds stallTime{45};
};

// Splits a server-sent event stream into event payloads, however its bytes are cut.
class EventStreamParser {
public:
    // The payloads of the events these bytes complete.
    std::vector<std::string> Feed(std::string_view bytes);

private:
    static constexpr std::size_t kMaxEventBytes = 64 * 1024;
    std::string line, payload;
    bool hasData = false;
    bool isDiscarding = false;  // an event past the limit is dropped whole
};

class PushStream {
public:
    using PayloadReceiver = std::function<void(const std::string& payload)>;

    explicit PushStream(PostToMainThread postToMainThread, PushStreamSettings settings = {});
    ~PushStream();
    PushStream(const PushStream&) = delete;
    PushStream& operator=(const PushStream&) = delete;

    // Opens the stream at url (closing any other first); payloads go to receiver, and
    // onOpened (if given) runs each time the relay has answered a stream with 200.
    void Open(std::string url, PayloadReceiver receiver, std::function<void()> onOpened = {});
    void Close();
    // True while a stream is open and answered 200.
    bool IsConnected() const { return isConnected.load(); }

private:
    void Run(std::string url, PayloadReceiver receiver, std::function<void()> onOpened);
    // False when the stream was closed meanwhile.
    bool WaitBeforeRetry(std::chrono::milliseconds pause);

    const PostToMainThread postToMainThread;
    const PushStreamSettings settings;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> isStopping{false};
    std::atomic<bool> isConnected{false};
    std::thread worker;
    // Completions posted after Close are dropped.
    std::shared_ptr<std::atomic<bool>> isAlive = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace sf
