// Pieces shared by the cloud tests: a main-thread queue the test drains itself,
// a live hub over an in-memory store, and a scripted in-process database whose
// answers a test sets per method and path.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/http/InProcessHttpClient.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/GameMaster.h"

namespace sf::test {

class TestQueue {
public:
    PostToMainThread Poster() {
        return [this](std::function<void()> work) {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(work));
            arrived.notify_all();
        };
    }

    // Runs everything posted so far, and what that posts in turn.
    void Drain() {
        while (true) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex);
                if (pending.empty()) return;
                work = std::move(pending.front());
                pending.pop_front();
            }
            work();
        }
    }

    // Drains until the predicate holds, waiting for other threads to post; the
    // deadline only guards against a hung test, it is never what is checked.
    bool DrainUntil(const std::function<bool()>& isDone) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (true) {
            Drain();
            if (isDone()) return true;
            std::unique_lock lock(mutex);
            if (!arrived.wait_until(lock, deadline, [this] { return !pending.empty(); })) return isDone();
        }
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> pending;
};

inline PreferenceSecrets TestSecrets() {
    return {"0123456789abcdefgh",
            {"mixin-one-21-chars-xx", "mixin-two-21-chars-xx", "mixin-three-23-chars-xx",
             "mixin-four-22-chars-xx"}};
}

// A hub over an in-memory store with a fixed clock the test moves.
struct TestHub {
    explicit TestHub(std::string deviceId = "device-1")
        : hub(store, {deviceId, TestSecrets(), [this] { return now; }, 7}) {}

    MemoryPreferenceStore store;
    std::int64_t now = 63900000000 + 12 * 3600;  // noon of some day
    GameMaster hub;
};

// Answers requests from a table of (method, path) -> (status, body); everything
// else is a 404. Thread-safe, so it can also stand behind a worker.
class ScriptedDatabase {
public:
    void Answer(HttpMethod method, const std::string& path, int status, std::string body,
                HttpHeaders headers = {}) {
        std::lock_guard lock(mutex);
        answers[{method, path}] = {status, std::move(headers), std::move(body)};
    }

    HttpHandler Handler() {
        return [this](const HttpServerRequest& request) {
            std::lock_guard lock(mutex);
            const auto found = answers.find({request.method, request.path});
            if (found == answers.end()) return HttpServerResponse{404, {}, "{\"error\":\"not found\"}"};
            return found->second;
        };
    }

private:
    std::mutex mutex;
    std::map<std::pair<HttpMethod, std::string>, HttpServerResponse> answers;
};

}  // namespace sf::test
