// One device running the game up to its home scene in this process: the real
// start-up scene and the home scene on a manual clock, a hub over a preference
// file that survives relaunches, the real cloudd process on a loopback port
// reached over HTTP, in-process platform services and ads whose videos the test
// finishes. The device's local clock is the test's, so days pass on request.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CloudServerProcess.h"
#include "HubTestSecrets.h"
#include "TemporaryFolder.h"
#include "cloud/CloudClient.h"
#include "home/HomeArmoryUI.h"
#include "home/HomeController.h"
#include "home/HomeScene.h"
#include "offline/OfflineComponentTypes.h"
#include "platform/ads/Ads.h"
#include "platform/analytics/RecordingAnalytics.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/device/InProcessDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/leaderboard/InProcessLeaderboard.h"
#include "platform/notifications/InProcessNotifications.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/readiness/InProcessPlatformReadiness.h"
#include "platform/remote_config/InProcessRemoteConfig.h"
#include "platform/ui/Label.h"
#include "platform/ui/WidgetLookup.h"
#include "session/GameMaster.h"
#include "session/LevelInfoTable.h"
#include "session/StartUpScene.h"

namespace sf::test {

// Ads whose rewarded videos are always loaded at once and finish when the test says.
class ScriptedAds : public Ads {
public:
    void Initialize(const std::string&, bool, AdsListener* newListener) override {
        listener = newListener;
        if (listener) listener->OnInitializationComplete();
    }
    void ClearListener(const AdsListener* old) override {
        if (listener == old) listener = nullptr;
    }
    bool IsInitialized() const override { return listener != nullptr; }
    void Load(const std::string& placement) override {
        loads.push_back(placement);
        if (listener && isFilling) listener->OnAdLoaded(placement);
        if (listener && !isFilling) listener->OnAdFailedToLoad(placement, "no fill");
    }
    bool IsLoaded(const std::string&) const override { return isFilling; }
    void Show(const std::string& placement) override { shown.push_back(placement); }
    void ShowBanner(const std::string&) override {}
    void HideBanner() override {}
    std::string ShownBanner() const override { return {}; }
    // The video last shown ends, watched to the end or skipped.
    void Finish(bool watchedToEnd) {
        ASSERT_FALSE(shown.empty()) << "no video is showing";
        if (listener)
            listener->OnShowComplete(shown.back(),
                                     watchedToEnd ? AdShowCompletion::Completed : AdShowCompletion::Skipped);
    }
    AdsListener* listener = nullptr;
    bool isFilling = true;
    std::vector<std::string> loads, shown;
};

// The push relay on, with a key file in the test's folder.
inline std::vector<std::string> RelayArguments(const std::filesystem::path& folder) {
    std::ofstream(folder / "relay-key") << "relay-key-for-tests-only\n";
    return {"--relay-key-file", (folder / "relay-key").string()};
}

class HomeTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;
    // Noon of a day in December 2025 on the local clock, in the profile's time scale.
    static constexpr std::int64_t kDay = 86400;
    static constexpr std::int64_t kNoon = 63900100800 - 63900100800 % kDay + kDay / 2;

    void SetUp() override {
        ASSERT_TRUE(cloudd.IsRunning()) << "cloudd did not start";
        cloudRoot = "http://127.0.0.1:" + std::to_string(cloudd.Port()) + "/";
        RegisterPlatformComponentTypes(registry);
        RegisterHomeComponentTypes(registry);
        RegisterOfflineComponentTypes(registry);
    }
    void TearDown() override { Quit(); }

    // Starts the game on this device and runs it until the home has loaded.
    void Launch() {
        Quit();
        log.Clear();
        Services::Clear();
        engine = std::make_unique<Engine>();
        loader = std::make_unique<ObjectFileLoader>(*engine, registry);
        store = std::make_unique<SqlitePreferenceStore>(folder.Path() / "preferences.db");
        hub = std::make_unique<GameMaster>(
            *store, GameMasterServices{deviceId, HubTestSecrets(), [this] { return localNow; }, 11, &levels});
        http = std::make_unique<CurlHttpClient>(Poster());
        client = std::make_unique<CloudClient>(*http,
                                               CloudClientSettings{cloudRoot, cloudRoot + "getCurrTime",
                                                                   deviceId, [this] { return localNow; }, 5,
                                                                   [this] { return utcNow; }},
                                               Poster(), nullptr);
        readiness = std::make_unique<InProcessPlatformReadiness>(Poster());
        leaderboard = std::make_unique<InProcessLeaderboard>(Poster());
        remoteConfig = std::make_unique<InProcessRemoteConfig>(Poster());
        remoteConfig->SetRemoteValues(remoteValues);
        notifications = std::make_unique<InProcessNotifications>(Poster());
        device.SetDeviceUniqueIdentifier(deviceId);
        device.SetScreenSize(screen);
        Services::Set<CloudClient>(client.get());
        Services::Set<Device>(&device);
        Services::Set<PlatformReadiness>(readiness.get());
        Services::Set<Leaderboard>(leaderboard.get());
        Services::Set<Analytics>(&analytics);
        Services::Set<Ads>(&ads);
        Services::Set<Notifications>(notifications.get());
        StartUpSceneSettings settings;
        settings.startUp.isHeadless = true;
        settings.startUp.randomSeed = 21;
        settings.startUp.adsGameId = "squadfall-test";
        settings.remoteConfig = remoteConfig.get();
        HomeSettings home;
        home.localClock = [this] { return localNow; };
        home.randomSeed = 3;
        home.hooks = hooks;
        engine->SetBuildList({StartUpSceneDefinition(settings), HomeSceneDefinition(home)});
        engine->LoadScene(0);
        ASSERT_TRUE(RunUntil([this] { return log.Contains("Home is start complete!"); }, 60))
            << "the home did not load";
    }
    void Quit() {
        loader.reset();
        engine.reset();
        client.reset();
        http.reset();
        hub.reset();
        store.reset();
        notifications.reset();
        remoteConfig.reset();
        leaderboard.reset();
        readiness.reset();
        Services::Clear();
    }
    PostToMainThread Poster() {
        return [this](std::function<void()> work) {
            if (engine) engine->PostToMainThread(std::move(work));
        };
    }
    // Steps frames until the predicate holds or `seconds` of game time pass. The
    // short real pause per frame only lets the HTTP answers from cloudd arrive.
    bool RunUntil(const std::function<bool()>& isDone, double seconds) {
        const double end = engine->time().unscaledTime + seconds;
        while (engine->time().unscaledTime < end) {
            engine->StepFrame(kFrame);
            if (isDone()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    void RunFor(double seconds) {
        RunUntil([] { return false; }, seconds);
    }
    bool IsShown(std::string_view name) const {
        const GameObject* object = engine->Find(name, true);
        return object != nullptr && object->activeInHierarchy();
    }
    std::string Text(std::string_view name) const {
        const GameObject* object = engine->Find(name, true);
        const Label* label = object != nullptr ? object->GetComponent<Label>() : nullptr;
        return label != nullptr ? label->text() : std::string();
    }
    HomeController& home() { return *HomeController::staticScript; }
    HomeArmoryUI& armory() { return *HomeArmoryUI::staticScript; }
    // This user's record as cloudd holds it now.
    std::optional<nlohmann::ordered_json> CloudRecord() {
        std::optional<nlohmann::ordered_json> answer;
        bool isAnswered = false;
        GameMaster::GetUserInfoFromDB(
            GameMaster::UserId(),
            [&](const std::optional<nlohmann::ordered_json>& record, const std::string&) {
                answer = record;
                isAnswered = true;
            });
        EXPECT_TRUE(RunUntil([&] { return isAnswered; }, 30)) << "cloudd did not answer";
        return answer;
    }
    // Lets the fire-and-forget writes reach cloudd.
    void Settle() { RunFor(1.0); }
    std::vector<std::string> LinesStartingWith(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : log.Lines()) {
            if (line.starts_with(prefix)) found.push_back(line);
        }
        return found;
    }

    LogCapture log;
    TemporaryFolder folder{"squadfall-home"};
    CloudServerProcess cloudd{CLOUDD_BINARY, folder.Path(), "operator-token-unused", RelayArguments(folder.Path())};
    std::string cloudRoot;
    std::string deviceId = "fedcba9876543210fedcba9876543210";
    std::int64_t localNow = kNoon;
    // Message times (UTC); the same noon unless a test moves it.
    std::int64_t utcNow = kNoon;
    LevelInfoTable levels = LevelInfoTable::Load(std::filesystem::path(SQUADFALL_DATA_DIR) / "Level");
    ComponentRegistry registry;
    HomeHooks hooks;
    ConfigValues remoteValues;  // what the remote configuration service answers
    InProcessDevice device;
    ScreenSize screen{1334, 750};
    RecordingAnalytics analytics;
    ScriptedAds ads;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ObjectFileLoader> loader;
    std::unique_ptr<SqlitePreferenceStore> store;
    std::unique_ptr<GameMaster> hub;
    std::unique_ptr<CurlHttpClient> http;
    std::unique_ptr<CloudClient> client;
    std::unique_ptr<InProcessPlatformReadiness> readiness;
    std::unique_ptr<InProcessLeaderboard> leaderboard;
    std::unique_ptr<InProcessRemoteConfig> remoteConfig;
    std::unique_ptr<InProcessNotifications> notifications;
};

}  // namespace sf::test
