/*
 * Assembles the run's platform services from the deployment settings and publishes them for the
 * rest of the program. Create picks and reads the settings file, builds the parts in one heap
 * block, registers them and sets the leaderboard ids; a failure to read the settings ends it with
 * null before anything is built. BuildList then hands pointers into that block to the start-up
 * scene. The StartUpServices object must therefore outlive the scenes made from its list, and its
 * destructor withdraws the services before the parts go.
 */
#include "session/StartUpServices.h"

#include <random>

#include "cloud/CloudClient.h"
#include "cloud/CloudDatabase.h"
#include "platform/ads/HeadlessAdPresenter.h"
#include "platform/ads/LocalAds.h"
#include "platform/ads/LocalAdsSettings.h"
#include "platform/analytics/FileAnalytics.h"
#include "base/Log.h"
#include "platform/device/LocalDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/leaderboard/CloudLeaderboard.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/readiness/LocalPlatformReadiness.h"
#include "platform/remote_config/CloudRemoteConfig.h"
#include "platform/settings/DeploymentSettings.h"
#include "platform/social/LocalSocialLogin.h"
#include "session/FirebaseRemoteConfig.h"
#include "session/GameMaster.h"
#include "session/LevelInfoTable.h"
#include "session/PlatformServicePump.h"
#include "session/Progression.h"
#include "session/SocialLoginBinding.h"
#include "session/StartUpScene.h"

namespace sf {

// Declared in the order they are built; destroyed the other way round, so every
// part outlives what was built on it.
struct StartUpServices::Parts {
    // Members are built in the order of their declarations below, whatever the order of this list,
    // so a new part must be declared after those it uses. `ads` shows both traps: it takes
    // adPresenter, which is not listed here but is declared just before it, and it reads
    // this->deployment because the parameter of that name has already been moved from.
    Parts(Engine& engine, const StartUpServicesOptions& options, DeploymentSettings deployment,
          CloudClientSettings cloudSettings, PreferenceSecrets secrets)
        : deployment(std::move(deployment)),
          device({.dataFolder = options.dataFolder}),
          store(options.dataFolder / SqlitePreferenceStore::kFileName),
          // The engine's resources, where the catalogue and the languages are read too.
          levels(LevelInfoTable::Load(engine.resources())),
          hub(store, {device.GetDeviceUniqueIdentifier(), std::move(secrets), CurrentLocalTimeValue,
                      std::random_device{}(), &levels}),
          http(engine.MainThreadPoster()),
          socialLogin(options.dataFolder, engine.MainThreadPoster()),
          socialBinding(socialLogin),
          cloud(http, WithDevice(std::move(cloudSettings), device.GetDeviceUniqueIdentifier()),
                engine.MainThreadPoster(), &socialBinding),
          remoteConfig(http, cloud.database().paths().databaseURL(),
                       options.dataFolder / "remote_config_cache.json", engine.MainThreadPoster()),
          analytics(options.dataFolder),
          ads(adPresenter, engine.MainThreadPoster(), ReadLocalAdsSettings(this->deployment)),
          readiness(options.dataFolder, cloud.database().paths().databaseURL(), engine.MainThreadPoster()),
          leaderboard(http, cloud.database().paths().databaseURL(), options.dataFolder,
                      {[] { return GameMaster::Prefs()->GetString(kUserId.key, ""); },
                       [] { return GameMaster::Prefs()->GetString(kCloudAuthToken.key, ""); },
                       [] { return GameMaster::UserName(); }},
                      engine.MainThreadPoster()),
          notifications(options.dataFolder, engine.MainThreadPoster()),
          navMeshCache(options.dataFolder / "navmesh"),
          isHeadless(options.isHeadless) {}

    // Completes the settings read from the deployment with the two values that belong to this
    // device and this run: the device id and a fresh random seed.
    static CloudClientSettings WithDevice(CloudClientSettings settings, std::string deviceId) {
        settings.deviceId = std::move(deviceId);
        settings.randomSeed = std::random_device{}();
        return settings;
    }

    // The type in angle brackets is the interface a part is looked up by, so LocalAds is found as
    // Ads. Plain pointers are handed over and ownership stays here. The ad presenter is not
    // registered; it reaches its user through BuildList.
    void Register() {
        Services::Set<Device>(&device);
        Services::Set<PreferenceStore>(&store);
        Services::Set<HttpClient>(&http);
        Services::Set<CloudClient>(&cloud);
        Services::Set<SocialLoginService>(&socialLogin);
        Services::Set<RemoteConfig>(&remoteConfig);
        Services::Set<Analytics>(&analytics);
        Services::Set<Ads>(&ads);
        Services::Set<PlatformReadiness>(&readiness);
        Services::Set<Leaderboard>(&leaderboard);
        Services::Set<Notifications>(&notifications);
        Services::Set<NavMeshCache>(&navMeshCache);
    }
    // Clears the same twelve entries that Register fills. A service added to one must be added to
    // the other, or its entry would go on pointing at a destroyed part.
    void Unregister() {
        Services::Set<Device>(nullptr);
        Services::Set<PreferenceStore>(nullptr);
        Services::Set<HttpClient>(nullptr);
        Services::Set<CloudClient>(nullptr);
        Services::Set<SocialLoginService>(nullptr);
        Services::Set<RemoteConfig>(nullptr);
        Services::Set<Analytics>(nullptr);
        Services::Set<Ads>(nullptr);
        Services::Set<PlatformReadiness>(nullptr);
        Services::Set<Leaderboard>(nullptr);
        Services::Set<Notifications>(nullptr);
        Services::Set<NavMeshCache>(nullptr);
    }

    DeploymentSettings deployment;
    LocalDevice device;
    SqlitePreferenceStore store;
    LevelInfoTable levels;
    // Built from the store and the address of the level table, so both stand before it.
    GameMaster hub;
    CurlHttpClient http;
    LocalSocialLogin socialLogin;
    SocialLoginBinding socialBinding;
    // Built before the remote configuration, the readiness check and the leaderboard, which all
    // take their database address from it.
    CloudClient cloud;
    CloudRemoteConfig remoteConfig;
    FileAnalytics analytics;
    HeadlessAdPresenter adPresenter;
    LocalAds ads;
    LocalPlatformReadiness readiness;
    // Gets functions instead of texts for the user id, the token and the name, so values saved
    // after start-up, such as those of a later sign-in, are seen when it asks.
    CloudLeaderboard leaderboard;
    LocalNotifications notifications;
    NavMeshCache navMeshCache;  // baked map navigation, reused until a map's solids change
    bool isHeadless;
};

std::unique_ptr<StartUpServices> StartUpServices::Create(Engine& engine,
                                                         const StartUpServicesOptions& options) {
    std::filesystem::path file = options.deploymentSettingsFile;
    if (file.empty()) {
        // A deployment written into the data folder (by scripts/play, or an operator) wins over the shipped
        // one.
        std::error_code error;
        file = options.dataFolder / kLocalDeploymentFile;
        // The error-code form of exists does not throw: a folder that cannot be read counts as
        // having no file, and the default path is used. A path given in the options skips this
        // test and goes straight to loading.
        if (!std::filesystem::exists(file, error)) file = DeploymentSettings::DefaultPath();
    }
    auto deployment = DeploymentSettings::LoadFromFile(file);
    if (!deployment) return nullptr;
    auto cloudSettings = CloudClientSettings::Read(*deployment);
    auto secrets = PreferenceSecrets::Read(*deployment);
    // Both were read before either is tested, so faults in the secrets are logged even when the
    // cloud settings have failed too.
    if (!cloudSettings || !secrets) {
        LogError("Start-up: the deployment settings in " + file.string() + " are incomplete");
        return nullptr;
    }
    // Held on the heap because Register hands out the addresses of members; passing the unique_ptr
    // on later leaves those addresses unchanged.
    auto parts = std::make_unique<Parts>(engine, options, std::move(*deployment), std::move(*cloudSettings),
                                         std::move(*secrets));
    parts->Register();
    // HasKey is asked first, so a missing board id becomes an empty text, which Progression later
    // skips with a logged error. The lambda refers to the local `parts` and must not be called
    // after the move in the return statement.
    const auto boardId = [&parts](std::string_view key) {
        return parts->deployment.HasKey(key) ? parts->deployment.GetText(key).value_or("") : std::string();
    };
    GameMaster::SetLeaderboardIds({boardId("leaderboard_id"), boardId("leaderboard_id_top_level")});
    return std::unique_ptr<StartUpServices>(new StartUpServices(std::move(parts)));
}

StartUpServices::StartUpServices(std::unique_ptr<Parts> partsIn) : parts(std::move(partsIn)) {}

// The body runs before the member `parts` is destroyed, so the entries are cleared while the
// services they point at still exist.
StartUpServices::~StartUpServices() { parts->Unregister(); }

const DeploymentSettings& StartUpServices::deployment() const { return parts->deployment; }

std::vector<SceneDefinition> StartUpServices::BuildList() const {
    StartUpSceneSettings settings;
    // Optional settings: a deployment without ads or leaderboards still starts.
    const auto optionalText = [this](std::string_view key) {
        return parts->deployment.HasKey(key) ? parts->deployment.GetText(key).value_or("") : std::string();
    };
    settings.startUp.adsGameId = optionalText("ads_game_id");
    settings.startUp.isHeadless = parts->isHeadless;
    settings.remoteConfig = &parts->remoteConfig;
    settings.remoteConfigCache = GameMaster::Prefs();
    // Captures the addresses of two parts and not `this`; they stay valid for as long as the parts
    // live, even after this settings object has been moved into the scene definition.
    settings.decorateHub = [notifications = &parts->notifications,
                            presenter = &parts->adPresenter](GameObject& hub) {
        hub.AddComponent<PlatformServicePump>(notifications, presenter);
    };
    // The order matters: the start-up scene must stay first, as it is scene 0, and the home scene
    // follows as scene 1.
    return {StartUpSceneDefinition(std::move(settings)), HomeHandOverSceneDefinition()};
}

}  // namespace sf
