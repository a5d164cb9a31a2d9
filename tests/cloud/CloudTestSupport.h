// Pieces shared by the cloud tests: a main-thread queue the test drains itself,
// a live hub over an in-memory store, and a scripted in-process database whose
// answers a test sets per method and path.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "HubTestSecrets.h"
#include "MainThreadQueue.h"
#include "platform/http/InProcessHttpClient.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/GameMaster.h"

namespace sf::test {

// A hub over an in-memory store with a fixed clock the test moves.
struct TestHub {
    explicit TestHub(std::string deviceId = "device-1")
        : hub(store, {deviceId, HubTestSecrets(), [this] { return now; }, 7}) {}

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
