// The hub's start-up in scene 0: the component on the hub's object that runs
// `RunStartUpCode` (settings and language, the platform services and their
// readiness wait, the server clock, remote configuration), then either takes a
// returning player straight home or checks the cloud for this device's user
// under a 30 s watchdog, creates a new user with the gender choice, and hands
// over to the home scene through the leaderboard sign-in and `LoadDataToHome`.
// Every wait is a routine on the engine clock. The platform services come from
// the service registry (Device, PlatformReadiness, Leaderboard, Analytics); any
// that is missing is logged and skipped.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace sf {

class FirebaseRemoteConfig;
class Toggle;
class AudioSource;
enum class UserCheckResult;
enum class UserCreationResult;

struct StartUpSettings {
    std::string adsGameId;  // `AdsGameID`, a deployment setting
    // Headless runs have nobody to press the gender panel: it picks male after a
    // second. Nor the error panel: its showing is logged with what a player would press.
    bool isHeadless = false;
    std::uint32_t randomSeed = std::random_device{}();
};

class GameMasterStartUp : public Component {
public:
    static inline GameMasterStartUp* staticScript = nullptr;

    explicit GameMasterStartUp(StartUpSettings settings);
    ~GameMasterStartUp() override;

    void Awake() override;
    void Start() override;

    Routine RunStartUpCode();
    Routine IECheckUserExistTimeout();
    void CheckUserExist(std::string uuid);
    void InitUserData();
    void ShowSelectGender();
    void OnClickSelectGender();
    void LoadHomeScene();
    void LogInToGameCenter();
    void LoadDataToHome();
    void ShowLoadDataError();
    void OnClickRetryLoadData();
    void OnSkipCheckData();

    // The home menu's sign-in for players who never passed `LoadHomeScene`.
    static void LogInToGameCenterInHome();
    // Reads every piece of local data again after the profile was replaced (account recovery).
    static void ReloadAllUserData();
    static void PlaySoundClick();
    static void LogEventAction(std::string_view name);

    // Scene references, set by the scene builder. They belong to scene 0 and are
    // gone once the home loads; the hub outlives them, so it holds them weakly.
    ObjectRef<GameObject> objTxtInitGame;
    ObjectRef<GameObject> objTxtLoadConfig;
    ObjectRef<GameObject> objTxtConnectServer;
    ObjectRef<GameObject> objIndicatorLoading;
    ObjectRef<GameObject> objLoadDataError;
    ObjectRef<GameObject> objLoadingHomeScene;
    ObjectRef<GameObject> PanelSelectGender;
    ObjectRef<Toggle> ToggleGenderMale;
    ObjectRef<Toggle> ToggleGenderFemale;
    ObjectRef<AudioSource> soundClick;

    // Start-up state.
    bool isFirebaseInitialized = false;
    std::int32_t dependencyStatus = 7;  // unavailable (other reason) until the check answers
    bool checkUserExistOk = false;
    RoutineHandle coCheckUserExistTimeout;
    int defaultScreenWidth = 0;
    int defaultScreenHeight = 0;
    FirebaseRemoteConfig* scripRemoteConfig = nullptr;

private:
    void ShowStatusLine(const ObjectRef<GameObject>& shown);
    void ReceiveUserCheck(UserCheckResult result);
    void ReceiveUserCreation(UserCreationResult result);
    void StartUserCheck();
    void GiveStarterInventory(bool isMale);

    StartUpSettings settings;
    std::mt19937 random;
    std::string deviceId;
};

}  // namespace sf
