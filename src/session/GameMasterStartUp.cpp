/*
 * Drives a session from the hub's first frame to the loaded home data through one coroutine,
 * delayed invokes and service callbacks. With a stored user id, RunStartUpCode ends directly in
 * LoadDataToHome; otherwise StartUserCheck asks the cloud, and the answer leads to the error
 * panel, to user creation and the gender choice, or to the sign-in. The check and its watchdog
 * share checkUserExistOk and the coroutine handle, which have to be reset before a new check is
 * sent. Callbacks that return to the component hold a ref() and do nothing once it has gone.
 */
#include "session/GameMasterStartUp.h"

#include <array>
#include <exception>
#include <locale>

#include "cloud/UserCheck.h"
#include "cloud/UserCreation.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/leaderboard/Leaderboard.h"
#include "platform/readiness/PlatformReadiness.h"
#include "platform/ui/Toggle.h"
#include "session/FirebaseRemoteConfig.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

// The step waits of the start-up, in seconds of game time.
constexpr float kFirstWait = 0.25f;
constexpr float kAfterInitGame = 0.25f;
// With kReadinessWait this caps the readiness wait at 30 * 0.3 s = 9 s of game time.
constexpr int kReadinessTries = 30;
constexpr float kReadinessWait = 0.3f;
constexpr float kAfterServerTime = 0.5f;
constexpr float kAfterLoadConfig = 1.25f;
constexpr float kBeforeReturningHome = 1.0f;
constexpr float kBeforeUserCheck = 1.0f;
constexpr float kWatchdogStep = 0.5f;
constexpr float kWatchdogLimit = 30.0f;
constexpr float kBeforeSignIn = 1.0f;
constexpr float kHeadlessGenderDelay = 1.0f;

constexpr std::array<std::int32_t, 5> kMalePoliceSkins{3101, 3102, 3103, 3104, 3105};
constexpr std::array<std::int32_t, 3> kFemalePoliceSkins{3106, 3107, 3108};
// Skin ids cannot be told apart by range: 3208 is in the male list although 3204 to 3207 are in
// the female one.
constexpr std::array<std::int32_t, 4> kMaleGangsterSkins{3201, 3202, 3203, 3208};
constexpr std::array<std::int32_t, 4> kFemaleGangsterSkins{3204, 3205, 3206, 3207};

template <class T>
T* FindService() {
    // Asking Has first turns a missing service into a null pointer, which callers test to skip or
    // replace the work that needs it.
    return Services::Has<T>() ? Services::Get<T>() : nullptr;
}

// Resolves the weak reference on each call, so an object that has already gone is skipped.
void SetActive(const ObjectRef<GameObject>& object, bool active) {
    if (GameObject* target = object.Get()) target->SetActive(active);
}

template <std::size_t N>
std::int32_t Draw(const std::array<std::int32_t, N>& choices, std::mt19937& random) {
    // Both bounds of the distribution are inclusive, hence N - 1: five choices give indices 0 to
    // 4. An empty array would wrap the upper bound, so N must be at least 1.
    return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Used by both sign-in routes after a success; without prefs the user is simply not stored.
void StoreLeaderboardUser(const Leaderboard& leaderboard) {
    CheckedPrefs* prefs = GameMaster::Prefs();
    if (prefs == nullptr) return;
    const LeaderboardUser user = leaderboard.LocalUser();
    prefs->SetString(kGcUserId.key, user.id);
    prefs->SetString(kGcUserName.key, user.userName);
}

}  // namespace

// The seed is read from the member because settingsIn has already been moved from. This relies on
// settings being declared before random in the class, since members are initialised in declaration
// order.
GameMasterStartUp::GameMasterStartUp(StartUpSettings settingsIn)
    : settings(std::move(settingsIn)), random(settings.randomSeed) {}

GameMasterStartUp::~GameMasterStartUp() {
    // A newer start-up may have taken over the pointer in Awake, so only the current holder clears
    // it.
    if (staticScript == this) staticScript = nullptr;
}

void GameMasterStartUp::Awake() {
    if (staticScript != nullptr && staticScript != this)
        LogWarning("GameMasterStartUp: a second start-up replaces the live one");
    staticScript = this;
    engine().DontDestroyOnLoad(gameObject());
}

void GameMasterStartUp::Start() {
    Log("Gamemaster start...");
    if (Device* device = FindService<Device>()) {
        const ScreenSize size = device->GetScreenSize();
        defaultScreenWidth = size.width;
        defaultScreenHeight = size.height;
    }
    GameMaster::SetLoggedToGameCenter(false);
    // Every number the game formats or parses is culture-independent.
    std::locale::global(std::locale::classic());
    Log("Run startup code");
    StartCoroutine(RunStartUpCode());
}

// Lines are matched by the object they resolve to. An empty reference resolves to null, which no
// live line equals, so passing {} hides all three.
void GameMasterStartUp::ShowStatusLine(const ObjectRef<GameObject>& shown) {
    for (const ObjectRef<GameObject>* line : {&objTxtInitGame, &objTxtLoadConfig, &objTxtConnectServer}) {
        SetActive(*line, line->Get() == shown.Get());
    }
}

Routine GameMasterStartUp::RunStartUpCode() {
    // 1.
    co_await WaitForSeconds(kFirstWait);

    // 2. Settings and language; a failure here never stops the start-up.
    Log("Load setting params");
    // Settings and language share one try block: if loading the settings throws, the language
    // choice is skipped as well.
    try {
        GameMaster::LoadSettingParams();
        const Device* device = FindService<Device>();
        GameMaster::ChooseAndLoadLanguage(device != nullptr ? device->GetSystemLanguage() : std::string());
    } catch (const std::exception& error) {
        Log(std::string("Can not setting language! ") + error.what());
    }
    Log("Start init sdk");
    ShowStatusLine(objTxtInitGame);
    co_await WaitForSeconds(kAfterInitGame);

    // 3. The platform services.
    GameMaster::InitFB();
    // The setting is a percentage and the listener takes a fraction, so 50 becomes 0.5.
    AudioListener::SetVolume(static_cast<float>(GameMaster::SettingSoundEffect()) / 100.0f);
    GameMaster::InitializeAds(settings.adsGameId);
    // Cleared before the check is requested, so an answer that arrives during the call itself is
    // not overwritten.
    isFirebaseInitialized = false;
    if (PlatformReadiness* readiness = FindService<PlatformReadiness>()) {
        readiness->CheckAndFixDependencies([self = ref()](DependencyStatus status) {
            auto* startUp = static_cast<GameMasterStartUp*>(self.Get());
            if (startUp == nullptr) return;
            startUp->dependencyStatus = static_cast<std::int32_t>(status);
            if (status == DependencyStatus::Available) {
                startUp->isFirebaseInitialized = true;
            } else {
                LogError("Could not resolve all platform dependencies: " +
                         std::to_string(startUp->dependencyStatus));
            }
        });
    } else {
        LogError("Could not resolve all platform dependencies: no readiness check");
    }

    // 4. At most 30 waits of 0.3 s for the services, then on without them.
    for (int tries = kReadinessTries; !isFirebaseInitialized && tries > 0; --tries) {
        // Each wait lets the engine run, so the callback can set the flag in between. An answer
        // after 0.7 s ends the loop at about 0.9 s; a status other than Available never sets the
        // flag and uses up all the tries.
        co_await WaitForSeconds(kReadinessWait);
    }

    // 5.
    GameMaster::UpdateCurrServerTime();
    co_await WaitForSeconds(kAfterServerTime);

    // 6.
    ShowStatusLine(objTxtLoadConfig);
    scripRemoteConfig = GetComponent<FirebaseRemoteConfig>();
    // The result is not queried here: the start-up allows kAfterLoadConfig and then moves on.
    if (scripRemoteConfig != nullptr) {
        scripRemoteConfig->RunInitializeFirebaseRemoteConfig();
    } else {
        LogError("GameMaster: no remote configuration on the hub; its defaults apply");
    }
    const CheckedPrefs* prefs = GameMaster::Prefs();
    // Without prefs the id is empty, which sends the player to the cloud check instead of home.
    // The value is taken before the wait below, so a change during that wait is not noticed.
    const std::string storedUserId = prefs != nullptr ? prefs->GetString(kUserId.key, "") : std::string();
    co_await WaitForSeconds(kAfterLoadConfig);

    // 7. A returning player on this device goes home without asking the cloud.
    if (!storedUserId.empty()) {
        Log("Load home scene when user exited");
        co_await WaitForSeconds(kBeforeReturningHome);
        // Bypasses LoadHomeScene, so this route makes no sign-in attempt.
        LoadDataToHome();
        co_return;
    }

    // 8. No local user: find this device's user in the cloud, or make one.
    Log("Create new user or restore user exit");
    const Device* device = FindService<Device>();
    // Kept in a member so that Retry asks about the same id, which matters when it came from the
    // UUID fallback.
    deviceId = device != nullptr ? device->GetDeviceUniqueIdentifier() : GameMaster::UUID();
    SetActive(objIndicatorLoading, true);
    co_await WaitForSeconds(kBeforeUserCheck);
    ShowStatusLine(objTxtConnectServer);
    StartUserCheck();
}

void GameMasterStartUp::StartUserCheck() {
    // Only the newest check counts: two answers acted on would make two users.
    GameMaster::DropPendingUserChecks();
    // Must be false before the watchdog starts, because its loop tests the flag first. After an
    // earlier check that answered with an error it is still true, and the new watchdog would end
    // at once.
    checkUserExistOk = false;
    // A watchdog left from an earlier check would keep its own elapsed time and could raise the
    // error panel too early for this one.
    StopCoroutine(coCheckUserExistTimeout);
    coCheckUserExistTimeout = StartCoroutine(IECheckUserExistTimeout());
    // Sent last, so that even an answer arriving within this call finds the flag reset and a
    // watchdog handle to stop.
    CheckUserExist(deviceId);
}

Routine GameMasterStartUp::IECheckUserExistTimeout() {
    float elapsed = 0;
    while (!checkUserExistOk) {
        co_await WaitForSeconds(kWatchdogStep);
        elapsed += kWatchdogStep;
        // The comparison is strict: after 60 steps elapsed is exactly 30.0 and the loop goes on,
        // so the panel appears on step 61, at about 30.5 s.
        if (elapsed > kWatchdogLimit) {
            // The pending check is not dropped here, which is why ReceiveUserCheck has to cope
            // with an answer that comes while the panel is up.
            ShowLoadDataError();
            LogEventAction("NETWORK_CREATE_USER_ERROR");
            co_return;
        }
    }
}

void GameMasterStartUp::CheckUserExist(std::string uuid) {
    GameMaster::CheckUserExist(std::move(uuid), [self = ref()](UserCheckResult result) {
        if (auto* startUp = static_cast<GameMasterStartUp*>(self.Get())) startUp->ReceiveUserCheck(result);
    });
}

void GameMasterStartUp::ReceiveUserCheck(UserCheckResult result) {
    // Whoever answers first ends the watchdog; a late answer is still acted on.
    StopCoroutine(coCheckUserExistTimeout);
    // Set for errors too: the flag means that the check was answered, not that a user exists.
    checkUserExistOk = true;
    if (result == UserCheckResult::Error) {
        ShowLoadDataError();
        return;
    }
    // A late answer acted on while the error panel is up takes the panel away, so
    // Skip cannot start a second creation beside this one.
    SetActive(objLoadDataError, false);
    SetActive(objIndicatorLoading, true);
    // Error has been handled above, so any result other than NotFound counts as an existing user
    // and goes on to the sign-in.
    if (result == UserCheckResult::NotFound) {
        InitUserData();
    } else {
        LoadHomeScene();
    }
}

// Reached from a NotFound answer and from Skip; both continue in ReceiveUserCreation.
void GameMasterStartUp::InitUserData() {
    GameMaster::InitUserData([self = ref()](UserCreationResult result) {
        if (auto* startUp = static_cast<GameMasterStartUp*>(self.Get())) startUp->ReceiveUserCreation(result);
    });
}

void GameMasterStartUp::ReceiveUserCreation(UserCreationResult result) {
    // Retry on this panel begins with a new user check and does not repeat the creation directly.
    if (result != UserCreationResult::Created) {
        ShowLoadDataError();
        return;
    }
    checkUserExistOk = true;
    ShowSelectGender();
}

void GameMasterStartUp::ShowSelectGender() {
    // The server has answered: no status line stays over the choice.
    ShowStatusLine({});
    SetActive(PanelSelectGender, true);
    if (!settings.isHeadless) return;
    // The name is the key by which OnClickSelectGender cancels this call, so both strings must
    // stay the same.
    Invoke("SelectGenderHeadless", kHeadlessGenderDelay, [this] {
        Log("Headless run: the gender panel picks male");
        // The toggle is set first because OnClickSelectGender reads the choice from it.
        if (Toggle* male = ToggleGenderMale.Get()) male->SetIsOn(true);
        OnClickSelectGender();
    });
}

void GameMasterStartUp::OnClickSelectGender() {
    // A player who chose before the headless pick must not be handed over twice.
    CancelInvoke("SelectGenderHeadless");
    PlaySoundClick();
    const Toggle* male = ToggleGenderMale.Get();
    // A missing toggle counts as not male, so the female skins are drawn.
    const bool isMale = male != nullptr && male->isOn();
    // The list has to be stored before the hand-over, because LoadDataToHome later loads the
    // user's items.
    GiveStarterInventory(isMale);
    SetActive(PanelSelectGender, false);
    LoadHomeScene();
}

void GameMasterStartUp::GiveStarterInventory(bool isMale) {
    CheckedPrefs* prefs = GameMaster::Prefs();
    // An item list restored from the cloud stays as it is.
    if (prefs == nullptr || !prefs->GetString(kListUserItem.key, "").empty()) return;
    // Police is drawn before gangster from one seeded generator, so with the same standard library
    // a fixed randomSeed and choice repeat the same pair. Swapping the draws would change the
    // results.
    const std::int32_t policeSkin =
        isMale ? Draw(kMalePoliceSkins, random) : Draw(kFemalePoliceSkins, random);
    const std::int32_t gangsterSkin =
        isMale ? Draw(kMaleGangsterSkins, random) : Draw(kFemaleGangsterSkins, random);
    GameMaster::SetItemIdPolicerInUser(policeSkin);
    GameMaster::SetItemIdGangterInUser(gangsterSkin);
    // Writes the "key:value" text that IdMap::Parse reads. Drawing 3103 and 3201 gives
    // "1101:1,1201:1,1301:1,1401:1,2101:1,3103:1,3201:1"; the skin ids differ from the fixed ones,
    // so no key repeats.
    prefs->SetString(kListUserItem.key, "1101:1,1201:1,1301:1,1401:1,2101:1," + std::to_string(policeSkin) +
                                            ":1," + std::to_string(gangsterSkin) + ":1");
}

void GameMasterStartUp::LoadHomeScene() {
    // Set before the sign-in is even attempted, so the flag does not tell whether it succeeded.
    GameMaster::SetLoggedToGameCenter(true);
    if (Leaderboard* leaderboard = FindService<Leaderboard>()) leaderboard->Activate();
    // The sign-in runs a second later and calls LoadDataToHome itself; nothing is loaded at this
    // point.
    Invoke("LogInToGameCenter", kBeforeSignIn, [this] { LogInToGameCenter(); });
}

void GameMasterStartUp::LogInToGameCenter() {
    Leaderboard* leaderboard = FindService<Leaderboard>();
    if (leaderboard == nullptr) {
        Log("Login failed");
        LoadDataToHome();
        return;
    }
    // The component is held weakly but the service by plain pointer, so the leaderboard must still
    // exist when the answer arrives.
    leaderboard->Authenticate([self = ref(), leaderboard](bool isSuccess) {
        auto* startUp = static_cast<GameMasterStartUp*>(self.Get());
        if (startUp == nullptr) return;
        if (isSuccess) {
            Log("Login Sucess");
            StoreLeaderboardUser(*leaderboard);
        } else {
            Log("Login failed");
        }
        // Runs after success and failure alike, so a refused sign-in does not keep the player from
        // the home.
        startUp->LoadDataToHome();
    });
}

void GameMasterStartUp::LogInToGameCenterInHome() {
    GameMaster::SetLoggedToGameCenter(true);
    Leaderboard* leaderboard = FindService<Leaderboard>();
    if (leaderboard == nullptr) {
        Log("Login failed  in home");
        return;
    }
    // Static and without a component reference: the answer only stores the user and never triggers
    // LoadDataToHome.
    leaderboard->Authenticate([leaderboard](bool isSuccess) {
        if (!isSuccess) {
            Log("Login failed  in home");
            return;
        }
        Log("Login Sucess in home");
        StoreLeaderboardUser(*leaderboard);
    });
}

// Both routes end here, the returning player's and the one through the sign-in.
void GameMasterStartUp::LoadDataToHome() {
    Log("LoadDataToHome ----->>>>");
    GameMaster::LoadItemInfo();
    GameMaster::LoadUserData();
    GameMaster::LoadListUserItem();
    GameMaster::LoadListItemUnlockByAds();
    GameMaster::LoadListItemFreeTrial();
    GameMaster::LoadListItemFreeTrialUnlock();
    GameMaster::LoadListDailyMission();
    SetActive(objIndicatorLoading, false);
    // Activated only after the load calls above, so whatever this object sets off comes after
    // them.
    SetActive(objLoadingHomeScene, true);
}

void GameMasterStartUp::ReloadAllUserData() {
    GameMaster::LoadUserData();
    // The owned-item map is rebuilt from the stored list, which the recovery replaced.
    GameMaster::LoadListUserItem();
}

// Shared by the watchdog's timeout, a failed check and a failed creation. Afterwards the start-up
// rests until Retry, Skip or a late answer moves it on.
void GameMasterStartUp::ShowLoadDataError() {
    SetActive(objLoadDataError, true);
    SetActive(objIndicatorLoading, false);
    // Nobody presses the panel's buttons in a headless run: say why it idles.
    if (settings.isHeadless) {
        Log("Headless run: the cloud did not answer the user check, so the error panel is up and the "
            "start-up waits; a player would press Retry (check the cloud again) or Skip (create a new user)");
    }
}

void GameMasterStartUp::OnClickRetryLoadData() {
    PlaySoundClick();
    SetActive(objLoadDataError, false);
    SetActive(objIndicatorLoading, true);
    // Asks again with the same deviceId and a fresh watchdog, so the full time limit applies anew.
    StartUserCheck();
}

void GameMasterStartUp::OnSkipCheckData() {
    PlaySoundClick();
    SetActive(objLoadDataError, false);
    SetActive(objIndicatorLoading, true);
    // A check answering after this would restore or create a second record for this device.
    GameMaster::DropPendingUserChecks();
    // Goes to creation without another check; a failure brings the error panel back through
    // ReceiveUserCreation.
    InitUserData();
}

void GameMasterStartUp::PlaySoundClick() {
    // Static callers may come before Awake or after the hub's destruction, when there is no live
    // instance.
    if (staticScript == nullptr) return;
    if (AudioSource* sound = staticScript->soundClick.Get()) sound->Play();
}

void GameMasterStartUp::LogEventAction(std::string_view name) {
    // Without an analytics service the event is dropped silently.
    if (Analytics* analytics = FindService<Analytics>()) analytics->LogEvent(name);
}

// These GameMaster members are defined here as plain forwards, so their callers need only
// GameMaster and not the hub's class.
void GameMaster::LogInToGameCenterInHome() { GameMasterStartUp::LogInToGameCenterInHome(); }
void GameMaster::ReloadAllUserData() { GameMasterStartUp::ReloadAllUserData(); }
void GameMaster::PlaySoundClick() { GameMasterStartUp::PlaySoundClick(); }
void GameMaster::LogEventAction(std::string_view name) { GameMasterStartUp::LogEventAction(name); }

}  // namespace sf
