/*
 * Keeps one HTTP event stream open on a worker thread and passes its payloads to the main thread.
 * Open starts Run, which makes a new curl transfer for each attempt; curl hands body bytes to
 * OnBytes, the parser turns them into payloads, and these are posted to the receiver. Close stops
 * both the transfer and the retry pause through isStopping, joins the worker, then marks the tasks
 * still queued as dead.
 */
#include "platform/notifications/PushStream.h"

#include <curl/curl.h>

#include <algorithm>

#include "base/Log.h"

namespace sf {

// The unfinished line and payload stay in members between calls, so an event may arrive in several
// pieces. A blank line ends an event: "data: a", "data: b" and a blank line give one payload, "a"
// and "b" joined by a newline.
std::vector<std::string> EventStreamParser::Feed(std::string_view bytes) {
    std::vector<std::string> events;
    for (const char c : bytes) {
        if (c != '\n') {
            if (line.size() < kMaxEventBytes) line.push_back(c);
            else isDiscarding = true;
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            if (hasData && !isDiscarding) events.push_back(std::move(payload));
            payload.clear();
            hasData = false;
            isDiscarding = false;
        } else if (line.rfind("data:", 0) == 0) {
            std::string_view value = std::string_view(line).substr(5);
            if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            // Tests hasData and not whether the payload is empty, so an empty first data line
            // still counts: "data:" followed by "data: x" gives a newline and then "x".
            if (hasData) payload.push_back('\n');
            payload.append(value);
            hasData = true;
            if (payload.size() > kMaxEventBytes) isDiscarding = true;
        }
        // Comments (":") and other fields (event, id, retry) carry nothing the game reads.
        line.clear();
    }
    return events;
}

namespace {

// The state of one connection attempt. Its parser starts empty, so half an event from a broken
// stream cannot run into the first event of the next.
struct Transfer {
    EventStreamParser parser;
    std::function<void(std::vector<std::string>)> onEvents;
    std::function<void()> onOpened;
    std::atomic<bool>* isStopping = nullptr;
    std::atomic<bool>* isConnected = nullptr;
    CURL* handle = nullptr;
    bool isRefused = false;
};

size_t OnBytes(char* data, size_t size, size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        transfer.isRefused = true;
        return 0;  // ends the transfer
    }
    // The exchange returns the old value, so onOpened runs once per attempt, at the first body
    // bytes after a 200; Run sets the flag back to false when the transfer ends.
    if (!transfer.isConnected->exchange(true) && transfer.onOpened) transfer.onOpened();
    std::vector<std::string> events = transfer.parser.Feed(std::string_view(data, size * count));
    if (!events.empty()) transfer.onEvents(std::move(events));
    return size * count;
}

// A non-zero result makes curl abort the transfer. Curl also calls this while no data arrives, so
// a silent stream can still be stopped.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->isStopping->load() ? 1 : 0;
}

}  // namespace

PushStream::PushStream(PostToMainThread postToMainThread, PushStreamSettings settings)
    : postToMainThread(std::move(postToMainThread)), settings(settings) {}

PushStream::~PushStream() { Close(); }

void PushStream::Open(std::string url, PayloadReceiver receiver, std::function<void()> onOpened) {
    Close();
    isStopping = false;
    // Each opening gets its own flag. Tasks queued by the previous stream still hold the old one,
    // which Close has set to false.
    isAlive = std::make_shared<std::atomic<bool>>(true);
    worker = std::thread(
        [this, url = std::move(url), receiver = std::move(receiver), onOpened = std::move(onOpened)]() mutable {
            Run(std::move(url), std::move(receiver), std::move(onOpened));
        });
}

void PushStream::Close() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so the worker cannot check the flag, miss the notification and then
        // sleep through the whole pause.
        isStopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    isAlive->store(false);
    isConnected = false;
}

bool PushStream::WaitBeforeRetry(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, pause, [this] { return isStopping.load(); });
}

void PushStream::Run(std::string url, PayloadReceiver receiver, std::function<void()> onOpened) {
    std::chrono::milliseconds retry = settings.firstRetry;
    const std::shared_ptr<std::atomic<bool>> alive = isAlive;
    while (!isStopping) {
        Transfer transfer;
        transfer.isStopping = &isStopping;
        transfer.isConnected = &isConnected;
        transfer.onEvents = [this, alive, &receiver](std::vector<std::string> events) {
            // The task owns copies of the receiver and the flag, because Run and its locals may be
            // gone by the time it executes.
            postToMainThread([alive, receiver, events = std::move(events)] {
                if (!alive->load()) return;
                for (const std::string& event : events) receiver(event);
            });
        };
        transfer.onOpened = [this, alive, &onOpened] {
            if (!onOpened) return;
            postToMainThread([alive, onOpened] {
                if (alive->load()) onOpened();
            });
        };
        CURL* handle = curl_easy_init();
        if (handle == nullptr) {
            LogError("PushStream: libcurl could not start");
            return;
        }
        transfer.handle = handle;
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stallTime.count()));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBytes);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_perform(handle);
        curl_easy_cleanup(handle);
        const bool hadStream = isConnected.exchange(false);
        if (isStopping) break;
        // The address is never logged: its query holds the push token.
        Log(transfer.isRefused ? "PushStream: the relay refused the stream" : "PushStream: the stream ended");
        if (hadStream) retry = settings.firstRetry;
        if (!WaitBeforeRetry(retry)) break;
        // A pause of 32 s would double to 64 s and is cut to the 60 s limit.
        retry = std::min(retry * 2, settings.longestRetry);
    }
}

}  // namespace sf
