// The real HttpClient: libcurl on one worker thread driving a multi handle, so
// many requests run at once without blocking the game. HTTPS verifies the peer
// and host against the system's certificates; redirects are not followed (they
// would carry an "auth" query elsewhere); only http and https are spoken.
// Completions are posted to the main thread. Destroying the client cancels the
// requests still running without calling their callbacks.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/http/HttpClient.h"

namespace sf {

struct CurlHttpClientSettings {
    std::chrono::milliseconds defaultTimeout{30000};
    std::chrono::milliseconds connectTimeout{10000};
    // Answers above this size are cut off and reported as a network error.
    std::size_t maxResponseBytes = 64 * 1024 * 1024;
    // Empty: the system's certificate store.
    std::string certificateBundle;
    std::string userAgent = "Squadfall";
};

class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient(PostToMainThread postToMainThread, CurlHttpClientSettings settings = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Send(HttpRequest request, HttpCallback callback) override;

private:
    struct Transfer;
    void RunWorker();
    void StartTransfer(std::unique_ptr<Transfer> transfer);
    void FinishTransfer(void* easy, int result);

    const PostToMainThread postToMainThread;
    const CurlHttpClientSettings settings;
    void* multi = nullptr;
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> queued;
    std::vector<std::unique_ptr<Transfer>> running;  // touched by the worker only
    std::atomic<bool> isStopping{false};
    std::thread worker;
};

}  // namespace sf
