// A whole start-up in one process: an engine on the manual clock with scenes 0
// and 1, a hub over an in-memory store, the real cloud database core behind an
// in-process HTTP client whose answers a test can hold back or spoil, and the
// in-process platform services. Deterministic: frames are stepped by the test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "CloudHandler.h"
#include "HubTestSecrets.h"
#include "TemporaryFolder.h"
#include "cloud/CloudClient.h"
#include "cloudd/core/CloudService.h"
#include "platform/analytics/RecordingAnalytics.h"
#include "base/Log.h"
#include "platform/device/InProcessDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/http/InProcessHttpClient.h"
#include "platform/leaderboard/InProcessLeaderboard.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/readiness/InProcessPlatformReadiness.h"
#include "platform/remote_config/InProcessRemoteConfig.h"
#include "session/GameMaster.h"
#include "session/GameMasterStartUp.h"
#include "session/StartUpScene.h"

namespace sf::test {

// Ends in a slash, so paths are appended without one, as in kRoot + "users/".
inline const std::string kRoot = "http://cloud.test/";

// How the cloud misbehaves for the requests the test lets through; GarbledUserCheck
// spoils only the device's user check and answers everything else.
enum class CloudFault { None, Refused, ServerError, Garbage, GarbledUserCheck };

// The real database core; requests can be held back (a very slow cloud) and answers spoiled.
class TestCloud : public HttpClient {
public:
    // The service must be declared before the inner client, because Handler() dereferences it
    // while the client is being built. The handler reads the fault only when a request arrives, so
    // that field can come later.
    TestCloud(const std::filesystem::path& folder, PostToMainThread post)
        : service(Open(folder)), inner(Handler(), std::move(post)) {}

    // A held request has not reached the inner client: it gets no answer and is missing from
    // Requests() until Hold(false) sends it on in arrival order.
    void Send(HttpRequest request, HttpCallback callback) override {
        if (isHolding) {
            held.emplace_back(std::move(request), std::move(callback));
            return;
        }
        inner.Send(std::move(request), std::move(callback));
    }
    void Hold(bool hold) {
        isHolding = hold;
        if (hold) return;
        // The queue is moved out and emptied before the replay, so a request that is held again
        // meanwhile joins a new queue and does not disturb this loop.
        auto waiting = std::move(held);
        held.clear();
        for (auto& [request, callback] : waiting) inner.Send(std::move(request), std::move(callback));
    }
    // The fault stays until the next call. Refused works through the client's reachability, the
    // others in the handler. A request held earlier meets the fault in force when it is released,
    // not the one when it was sent.
    void SetFault(CloudFault value) {
        fault = value;
        inner.SetReachable(value != CloudFault::Refused);
    }
    std::vector<HttpRequest> Requests() const { return inner.SentRequests(); }
    std::size_t HeldCount() const { return held.size(); }

private:
    static std::unique_ptr<cloudd::CloudService> Open(const std::filesystem::path& folder) {
        auto rules = cloudd::AccessRules::Load(std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json");
        EXPECT_TRUE(rules);
        cloudd::CloudSettings settings;
        settings.dataDirectory = folder.string();
        settings.rules = std::move(*rules);
        // The clock stands still and the key seed is fixed, so neither varies from one run to the
        // next.
        settings.nowMilliseconds = [] { return std::int64_t{1766400000000}; };
        settings.keySeed = 3;
        return cloudd::CloudService::Open(std::move(settings));
    }
    HttpHandler Handler() {
        // A spoiled request returns before toCloud, so it neither reads nor changes the database.
        // Garbage comes with status 200, which makes the caller fail on the body and not on the
        // status.
        return [this, toCloud = CloudHandler(*service)](const HttpServerRequest& request) {
            if (fault == CloudFault::ServerError)
                return HttpServerResponse{500, {}, "{\"error\":\"internal\"}"};
            if (fault == CloudFault::Garbage) return HttpServerResponse{200, {}, "<html>oops"};
            // Only a GET of the whole user list is spoiled; a PUT to a single user's record still
            // reaches the database.
            if (fault == CloudFault::GarbledUserCheck && request.method == HttpMethod::Get &&
                request.path == "/users.json") {
                return HttpServerResponse{200, {}, "<html>oops"};
            }
            return toCloud(request);
        };
    }

    std::unique_ptr<cloudd::CloudService> service;
    InProcessHttpClient inner;
    CloudFault fault = CloudFault::None;
    bool isHolding = false;
    std::deque<std::pair<HttpRequest, HttpCallback>> held;
};

// One device: its store and services; `Launch` starts a fresh run of the game on it.
class StartUpTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;

    // Replaces the engine, hub and client but keeps the store, cloud, device and device id, so a
    // second call in one test acts as the same device starting again. The registry is cleared
    // first because it holds plain pointers, one of them to the client about to be replaced.
    void Launch(bool isHeadless = true) {
        Services::Clear();
        startUpEngine = std::make_unique<Engine>();
        hub = std::make_unique<GameMaster>(
            store,
            GameMasterServices{deviceId, HubTestSecrets(), [] { return std::int64_t{63900000000}; }, 11});
        client =
            std::make_unique<CloudClient>(cloud,
                                          CloudClientSettings{kRoot, kRoot + "getCurrTime", deviceId,
                                                              [] { return std::int64_t{63900000000}; }, 5},
                                          Poster(), nullptr);
        device.SetDeviceUniqueIdentifier(deviceId);
        Services::Set<CloudClient>(client.get());
        Services::Set<Device>(&device);
        Services::Set<PlatformReadiness>(&readiness);
        Services::Set<Leaderboard>(&leaderboard);
        Services::Set<Analytics>(&analytics);
        StartUpSceneSettings settings;
        settings.startUp.isHeadless = isHeadless;
        settings.startUp.randomSeed = 21;
        settings.remoteConfig = &remoteConfig;
        // Scene 0 is the start-up scene and scene 1 the home hand-over. Loading comes last, when
        // the services are registered and the list is set.
        startUpEngine->SetBuildList({StartUpSceneDefinition(settings), HomeHandOverSceneDefinition()});
        startUpEngine->LoadScene(0);
    }
    // The engine goes first, while the client and hub still exist for whatever its scene objects
    // do as they are destroyed.
    void TearDown() override {
        startUpEngine.reset();
        client.reset();
        hub.reset();
        Services::Clear();
    }
    PostToMainThread Poster() {
        // The engine is looked up when work is posted, not when the poster is made. Posters kept
        // by the long-lived services therefore reach the engine of the latest Launch, and work
        // posted after teardown is dropped.
        return [this](std::function<void()> work) {
            if (startUpEngine) startUpEngine->PostToMainThread(std::move(work));
        };
    }
    Engine& engine() { return *startUpEngine; }
    double Now() { return engine().time().unscaledTime; }

    // Steps frames until the predicate holds or `seconds` more pass; the time it held, or -1.
    double RunUntil(const std::function<bool()>& isDone, double seconds) {
        // The predicate is tested after each step, so one frame runs even if it already held, and
        // zero seconds gives -1 without a step. One second is about 50 frames of 0.02 s, counted
        // in unscaled time.
        const double end = Now() + seconds;
        while (Now() < end) {
            engine().StepFrame(kFrame);
            if (isDone()) return Now();
        }
        return -1;
    }
    bool IsShown(std::string_view name) {
        // A missing object and one that is inactive, by itself or through a parent, both count as
        // not shown.
        const GameObject* object = engine().Find(name, true);
        return object != nullptr && object->activeInHierarchy();
    }
    // An absent key reads as empty text, so the two cannot be told apart here.
    std::string Pref(std::string_view key) { return GameMaster::Prefs()->GetString(key, ""); }
    // Whole user records written: one per user this device created.
    std::size_t CountUserCreations() const {
        const auto requests = cloud.Requests();
        return std::count_if(requests.begin(), requests.end(), [](const HttpRequest& request) {
            if (request.method != HttpMethod::Put || !request.url.starts_with(kRoot + "users/")) return false;
            // The 6 is the length of "users/". For "1001.json" the suffix and the first non-digit
            // are both at 4, so it counts; for "1001/name.json" they are at 9 and 4, so a write to
            // a single field does not.
            const std::string rest = request.url.substr(kRoot.size() + 6);
            const std::size_t end = rest.find(".json");
            return end != std::string::npos && end > 0 && rest.find_first_not_of("0123456789") == end;
        });
    }

    std::string deviceId = "0123456789abcdef0123456789abcdef";
    // The folder is declared before the cloud that keeps its database there, so it is also
    // destroyed after it.
    TemporaryFolder folder{"squadfall-startup"};
    std::unique_ptr<Engine> startUpEngine;
    TestCloud cloud{folder.Path(), [this](std::function<void()> work) { Poster()(std::move(work)); }};
    // Lives outside the hub, so preferences written in one run are there for the next Launch.
    MemoryPreferenceStore store;
    std::unique_ptr<GameMaster> hub;
    std::unique_ptr<CloudClient> client;
    InProcessDevice device;
    InProcessPlatformReadiness readiness{[this](std::function<void()> work) { Poster()(std::move(work)); }};
    InProcessLeaderboard leaderboard{[this](std::function<void()> work) { Poster()(std::move(work)); }};
    InProcessRemoteConfig remoteConfig{[this](std::function<void()> work) { Poster()(std::move(work)); }};
    RecordingAnalytics analytics;
    LogCapture log;
};

}  // namespace sf::test
