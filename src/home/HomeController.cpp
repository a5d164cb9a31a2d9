/*
 * Runs the home screen: it opens and closes the pages over the main page, keeps the profile and
 * coin labels current, and makes the load-time checks. Awake registers the instance and builds the
 * daily panels; Start then wires the buttons and runs the checks, with the level-up check ahead of
 * the steps that read isOpenLevelUp. Scene objects are looked up by name when needed, and a
 * missing one is skipped. A rewarded video carries a kind number from the click to the payment.
 * Won coins enter the stored balance first, then a queue that Update turns into flying sprites,
 * one per frame.
 */
#include "home/HomeController.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "home/DailyRewardController.h"
#include "home/DailyRewardSpin.h"
#include "home/HomeArmoryUI.h"
#include "home/CharacterIcon.h"
#include "home/HomeBattleUI.h"
#include "home/HomeFriendUI.h"
#include "home/HomeSettingUI.h"
#include "home/PanelNotificationHome.h"
#include "home/PlayerNames.h"
#include "home/ReminderNotifications.h"
#include "offline/MissionController.h"
#include "platform/ads/Ads.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/leaderboard/Leaderboard.h"
#include "platform/notifications/Notifications.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"
#include "session/DailyMissionController.h"
#include "session/DailyMissionEvents.h"
#include "session/DailyMissionSet.h"
#include "session/DailyMissionWidgets.h"
#include "session/GameMaster.h"
#include "session/Localize.h"
#include "session/ProfileKeys.h"
#include "session/TextCase.h"

namespace sf {
namespace {

// Gives null for a service that is not registered instead of calling Get on it, so callers test
// the pointer and go on without that service.
template <class T>
T* FindService() {
    return Services::Has<T>() ? Services::Get<T>() : nullptr;
}

// The pages that replace the main page, with the preview they hide and the cameras they use.
constexpr std::string_view kMainUI = "MainUI";
constexpr std::string_view kPlayerPos = "PlayerPos";

}  // namespace

// The seed is read from the settings member because settingsIn has already been moved from.
// Members are initialised in the order the class declares them, so settings has to stay declared
// before random.
HomeController::HomeController(HomeSettings settingsIn)
    : settings(std::move(settingsIn)), random(settings.randomSeed) {}

// The comparison with this matters when a newer controller has already registered itself in Awake:
// the old one going away must not clear the new one's pointer. OnDestroy makes the same test.
HomeController::~HomeController() {
    if (staticScript == this) staticScript = nullptr;
}

void HomeController::Awake() {
    staticScript = this;
    FitScreen();
    CreateDailyPanels();
}

// Builds both daily panels under the canvas and leaves them inactive until a click or a reward
// check opens them. If a prefab cannot be instantiated, the error is logged and the member pointer
// keeps its earlier value, so the methods that open or pay through missionBoard and rewardPanel
// test them for null.
void HomeController::CreateDailyPanels() {
    GameObject* canvas = Find("Canvas");
    Transform* parent = canvas != nullptr ? &canvas->transform() : nullptr;
    if (GameObject* root = engine().Instantiate(kDailyMissionBoardPath, Vector3{}, Quaternion::Identity(), parent)) {
        // The wheel is attached before the board because the board is handed the wheel pointer
        // below. Without a PanelLuckySlot object the board is still created and simply receives
        // whatever wheel holds.
        if (GameObject* slot = FindDailyWidgetObject(root->transform(), "PanelLuckySlot")) {
            wheel = slot->AddComponent<DailyRewardSpin>(settings.randomSeed);
            wheel->scriptHomeController = this;
        }
        missionBoard = root->AddComponent<DailyMissionController>();
        missionBoard->scriptHomeController = this;
        missionBoard->scriptDailyRewardSpin = wheel;
        root->SetActive(false);
    } else {
        LogError(std::string("Home: no daily mission board (") + kDailyMissionBoardPath + ")");
    }
    if (GameObject* root = engine().Instantiate(kDailyRewardPanelPath, Vector3{}, Quaternion::Identity(), parent)) {
        rewardPanel = root->AddComponent<DailyRewardController>();
        rewardPanel->scriptHomeController = this;
        root->SetActive(false);
    } else {
        LogError(std::string("Home: no seven-day reward panel (") + kDailyRewardPanelPath + ")");
    }
}

// Detaches the callbacks that GameMaster holds. The rewarded-video listener is cleared only if
// Start got as far as registering this object, so a controller destroyed before that does not
// remove a listener set by another.
void HomeController::OnDestroy() {
    GameMaster::SetPushListener({});
    if (isRewardListener) GameMaster::SetRewardedAdsListener(nullptr);
    isRewardListener = false;
    if (staticScript == this) staticScript = nullptr;
}

// The lookup has to reach inactive objects too, because SetActive(name, true) uses it to open
// pages and panels that are hidden. Nothing is cached, so a result can be null and is tested at
// the point of use.
GameObject* HomeController::Find(std::string_view name) const { return engine().Find(name, true); }

void HomeController::SetActive(std::string_view name, bool isActive) const {
    if (GameObject* object = Find(name)) object->SetActive(isActive);
}

// Tests activeInHierarchy, so a page that is itself switched on under an inactive parent counts as
// closed. A missing object also reads as closed.
bool HomeController::IsActive(std::string_view name) const {
    const GameObject* object = Find(name);
    return object != nullptr && object->activeInHierarchy();
}

void HomeController::SetText(std::string_view name, std::string text) const {
    if (GameObject* object = Find(name)) {
        if (auto* label = object->GetComponent<Label>()) label->SetText(std::move(text));
    }
}

// Adapts the layout to the screen's width divided by its height. At 1920 x 1080 the ratio is about
// 1.78 and nothing changes; at 1800 x 1000 it is 1.8 and only the canvas scaling value becomes 1;
// at 2400 x 1080 it is about 2.22 and the edge groups also move 50 units inwards. A height of 0
// leaves before the division.
void HomeController::FitScreen() {
    Canvas* canvas = engine().FindObjectOfType<Canvas>(true);
    const Device* device = FindService<Device>();
    if (canvas == nullptr || device == nullptr) return;
    const ScreenSize screen = device->GetScreenSize();
    if (screen.height <= 0) return;
    const float ratio = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    if (ratio > 1.79f) canvas->SetReferenceResolution(canvas->referenceResolution(), 1);
    if (ratio <= 1.9f) return;
    // Wide screens: the edge groups move inwards, clear of rounded corners and notches.
    for (const std::string_view name :
         {"GroupTopLeft", "GroupCenterLeft", "GroupBottomLeft", "ArmoryBottomLeft", "ArmoryCenterLeft"}) {
        if (GameObject* group = Find(name)) {
            if (auto* rect = group->GetComponent<RectTransform>()) rect->SetAnchoredPosition({50, 0});
        }
    }
    for (const std::string_view name : {"GroupBottomRight", "GroupTopRight", "GroupTopCoin"}) {
        if (GameObject* group = Find(name)) {
            if (auto* rect = group->GetComponent<RectTransform>()) rect->SetAnchoredPosition({-50, 0});
        }
    }
}

// Connects scene buttons to methods through a table of names and member pointers. A name without
// an object or Button is passed over without a log entry, so a renamed scene object leaves its
// button dead. Run it once per controller: a second run would add a second listener, and one click
// would then call the handler twice.
void HomeController::WireButtons() {
    const std::pair<std::string_view, void (HomeController::*)()> handlers[] = {
        {"btnBattle", &HomeController::ShowBattleUI},
        {"btnCloseBattle", &HomeController::HideBattleUI},
        {"btnArmory", &HomeController::ShowArmoryUI},
        {"btnCloseArmory", &HomeController::HideArmoryUI},
        {"btnSetting", &HomeController::ShowSettingUI},
        {"btnCloseSetting", &HomeController::HideSettingUI},
        {"btnProfile", &HomeController::ShowProfileUI},
        {"btnCloseProfile", &HomeController::HideProfileUI},
        {"btnSNS", &HomeController::ShowSNSUI},
        {"btnCloseSNS", &HomeController::HideSNSUI},
        {"btnFriend", &HomeController::ShowFriendUI},
        {"btnCloseFriend", &HomeController::HideFriendUI},
        {"btnTreasury", &HomeController::ShowTreasuryUI},
        {"btnCloseTreasury", &HomeController::HideTreasuryUI},
        {"btnShopFromArmory", &HomeController::OnClickOpenShopFromArmory},
        {"btnLeaderBoard", &HomeController::ShowLeaderBoard},
        {"btnZombie", &HomeController::OnClickStartZombie},
        {"btnDailyMission", &HomeController::OnClickShowDailyMission},
        {"btnCloseLevelUp", &HomeController::HideLevelUpUI},
        {"btnSaveName", &HomeController::OnClickSaveNewName},
        {"btnUpdateLater", &HomeController::OnClickLater},
        {"btnUpdate1", &HomeController::OnClickUpdateVersion},
        {"btnUpdate2", &HomeController::OnClickUpdateVersion},
        {"btnRateApp", &HomeController::OnClickRateAppInDialog},
        {"btnLateRateApp", &HomeController::OnClickLateRateApp},
        {"btnNeverRateApp", &HomeController::OnClickNeverRateApp},
        {"btnCloseFreeTrialGunEnd", &HomeController::OnClickCloseFreeTrialGunEnd},
        {"btnCloseReloadRewardAds", &HomeController::OnClickCloseReloadRewardAds},
        {"btnOkReloadRewardAds", &HomeController::OnClickCloseReloadRewardAds},
        {"btnCloseNotEnoughCoin", &HomeController::OnClickHidePanelNotEnoughCoin},
        {"btnShopFromNotEnoughCoin", &HomeController::OnClickOpenShopFromArmory},
        {"btnWatchAdsNotEnoughCoin", &HomeController::OnClickWatchAdsOnArmory},
        {"btnWatchAdsOnShop", &HomeController::OnClickWatchAdsOnShop},
        {"btnWatchAdsOnHome", &HomeController::OnClickWatchAdsOnHome},
        {"btnCloseRecoverOK", &HomeController::HidePanelRecoverOK},
    };
    for (const auto& [name, handler] : handlers) {
        GameObject* object = Find(name);
        Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
        if (button == nullptr) continue;
        // The listener can outlive this component, so it holds a reference and does nothing once
        // Get returns null. The handler is copied into the lambda because the table is a local
        // array that is gone when the click comes.
        button->onClick.AddListener([self = ref(), handler = handler] {
            if (auto* home = static_cast<HomeController*>(self.Get())) (home->*handler)();
        });
    }
}

// ---- Home load

void HomeController::Start() {
    WireButtons();
    engine().SetTargetFrameRate(60);
    if (GameMaster::IsFirstRun()) {
        GameMaster::SetIsFirstRun(false);
    } else {
        GameMaster::RefreshRemoteConfig();
    }
    UpdateUserCoinLabel();
    SetText("txtUserName", GameMaster::UserName().empty() ? "Player" : GameMaster::UserName());
    UpdateUserInfoData();
    Log("Home check: name");
    // With this order the strip already shows the stored name, or "Player" for an empty one, while
    // the naming panel lies open. OnClickSaveNewName rewrites the label once a name is accepted.
    CheckNameAtLoad();
    LoadPlayerAtHome(GameMaster::ItemIdPolicerInUser());
    UpdatePlayerAvatar();
    SetActive("panelPushNotification", false);
    Log("Home check: version notice");
    CheckVersionNotice();
    Log("Home check: level-up");
    // Has to run before the steps below that read isOpenLevelUp: while the level-up panel is open,
    // neither the seven-day reward, the mission board nor the rate prompt is started from here.
    CheckLevelUp();
    const std::string userId = GameMaster::UserId();
    // The steps in this block write to the player's record, so they wait until there is a user id.
    // The two account ids are sent only while their upload flags are still 0 and the id itself is
    // not empty.
    if (!userId.empty()) {
        Log("Home check: cloud sync");
        CheckCloudSyncOncePerDay();
        if (CheckedPrefs* prefs = GameMaster::Prefs()) {
            const std::string gcId = prefs->GetString(kGcUserId.key, "");
            if (prefs->GetInt(kIsUploadGcId.key, 0) == 0 && !gcId.empty())
                GameMaster::StoreGameCenterId(gcId, userId);
            if (prefs->GetInt(kIsUploadFbId.key, 0) == 0 && !GameMaster::FbId().empty())
                GameMaster::StoreFbId(GameMaster::FbId(), userId);
        }
    }
    Log("Home check: push token");
    // The relay issues the token (once per build); the stream then stays open for the run.
    GameMaster::SetPushListener([self = ref()](const nlohmann::ordered_json& payload) {
        if (auto* home = static_cast<HomeController*>(self.Get())) home->HandlePush(payload);
    });
    GameMaster::StartPushNotifications();
    Log("Home check: reminders");
    if (Notifications* notifications = FindService<Notifications>()) {
        // The object is kept in a member because the two delayed calls below use it 1 and 1.5
        // seconds later, long after this block has ended.
        reminders = std::make_unique<ReminderNotifications>(*notifications, settings.localClock,
                                                            settings.wallClock, settings.randomSeed);
        Invoke("RequestLocalPushPermitsion", 1.0f, [this] { reminders->RequestLocalPushPermitsion(); });
        Invoke("ClearNotification", 1.5f, [this] { reminders->ClearNotification(); });
    }
    Log("Home check: rewarded video");
    // The listener is registered before the load is requested, so that the result of that load can
    // reach OnAdLoaded or OnAdFailedToLoad here.
    GameMaster::SetRewardedAdsListener(this);
    isRewardListener = true;
    if (!GameMaster::AdRewardIsLoaded()) {
        tryLoadAdRewardTime = 0;
        LoadRewardedVideo();
    }
    AudioListener::SetVolume(static_cast<float>(GameMaster::SettingSoundEffect()) / 100.0f);
    PlayBackground(true);
    Log("Home check: blocked user");
    if (GameMaster::UserIsBlocked() == 1) {
        SetActive("PanelUserBlocked", true);
        SetText("txtUserIdBlocked", GameMaster::UserId());
    }
    GameMaster::CallCheckBlockUser();
    if (!isOpenLevelUp) {
        // A mission id above 0 sends the player straight back to the mission board, with zombie
        // mode off. With 0 or less the home stays in view and the seven-day reward is checked a
        // second later.
        if (GameMaster::CurrMissionid() <= 0) {
            Invoke("CallCheckShowDailyRewardDelay", 1.0f, [this] { CallCheckShowDailyRewardDelay(); });
        } else {
            ShowBattleMissionMode();
        }
    }
    Log("Home check: daily missions");
    CheckCreateNewDailyMission();
    // The repeat is scheduled under a name so that OnClickShowDailyMission can cancel it: that
    // click makes the same check itself.
    Invoke("CheckCreateNewDailyMission", 2.0f, [this] { CheckCreateNewDailyMission(); });
    UpdateMissionButtonState();
    Log("Home check: gun trial end");
    CheckFreeTrialGunEnd();
    GameMaster::UpdateCurrServerTime();
    if (!GameMaster::LoggedToGameCenter()) {
        if (Leaderboard* leaderboard = FindService<Leaderboard>(); leaderboard && !leaderboard->IsActivated())
            leaderboard->Activate();
        Invoke("LogInToGameCenterInHome", 1.0f, [] { GameMaster::LogInToGameCenterInHome(); });
    }
    Log("Home check: rate prompt");
    if (!isOpenLevelUp && !isShowDailyReward) CheckRatePrompt();
    Log("Home is start complete!");
}

// ---- Profile strip

void HomeController::UpdateUserCoinLabel() {
    // Writes the balance as plain digits into both counters, the main page's and the treasury's.
    // Keep it free of separators: IncreaseUserCoinEff reads the number back from the label with
    // atoi.
    SetText("txtUserCoin", std::to_string(GameMaster::UserCoin()));
    SetText("txtCurrCoinInTreasure", std::to_string(GameMaster::UserCoin()));
}

// The bar shows the progress inside the current level, while the text shows total experience. With
// a level running from 200 to 500 and 320 points, the text is "320/500" and the fill is 120 / 300
// = 0.4. A span of 0 or less gives an empty bar instead of a division by zero, and the clamp
// covers points already past the threshold.
void HomeController::UpdateUserInfoData() {
    const LevelInfo level = GameMaster::CurrLevelInfo();
    SetText("txtUserLevel", std::to_string(GameMaster::UserLevel()));
    SetText("txtUserExp", std::to_string(GameMaster::UserExp()) + "/" + std::to_string(level.ExpNextLevel));
    const float span = static_cast<float>(level.ExpNextLevel - level.ExpStartLevel);
    const float progress =
        span > 0 ? static_cast<float>(GameMaster::UserExp() - level.ExpStartLevel) / span : 0.0f;
    if (GameObject* bar = Find("imgExpProgress")) {
        if (auto* image = bar->GetComponent<Image>()) image->SetFillAmount(std::clamp(progress, 0.0f, 1.0f));
    }
}

void HomeController::UpdatePlayerAvatar() {
    if (GameObject* avatar = Find("imgAvatar")) {
        if (auto* image = avatar->GetComponent<Image>()) image->sprite = CharacterIconName(GameMaster::ItemIdPolicerInUser());
    }
}

void HomeController::LoadPlayerAtHome(std::int32_t id) {
    GameObject* anchor = Find(kPlayerPos);
    characterPreview.LoadPlayerAtHome(engine(), anchor != nullptr ? &anchor->transform() : nullptr, id);
}

// The stored rifle is written only when it differs, but the preview's weapon is replaced in either
// case, so the model agrees with the stored choice even if it was showing something else.
void HomeController::EquiptFreeTrialGun(std::int32_t gunId) {
    if (GameMaster::ItemIdRifleInUser() != gunId) GameMaster::SetItemIdRifleInUser(gunId);
    if (PlayerAtHome* player = characterPreview.player()) player->ReplaceWeapon(gunId);
}

// State 0 shows the "new" icon and state 3 shows neither. Any other state hides "new" and shows
// "completed" only while a mission can be claimed. The method also ends in a level-up check, so
// calling it can hide the main page and open the level-up panel.
void HomeController::UpdateMissionButtonState() {
    const std::int32_t state = GameMaster::CurrDailyMissionState();
    if (state == 0) {
        SetActive("missionNewIcon", true);
        SetActive("missionCompletedIcon", false);
    } else if (state == 3) {
        SetActive("missionNewIcon", false);
        SetActive("missionCompletedIcon", false);
    } else {
        SetActive("missionNewIcon", false);
        SetActive("missionCompletedIcon", HasClaimableDailyMission());
    }
    if (GameMaster::UserExp() >= GameMaster::CurrLevelInfo().ExpNextLevel) CheckLevelUp();
}

// ---- Checks

void HomeController::CheckNameAtLoad() {
    CheckedPrefs* prefs = GameMaster::Prefs();
    const std::string name = GameMaster::UserName();
    const std::string randomName = prefs != nullptr ? prefs->GetString(kUserNameRandom.key, "") : "";
    TextInput* input = nullptr;
    if (GameObject* object = Find("inputNewName")) input = object->GetComponent<TextInput>();
    if (name == randomName) {
        std::string suggestion;
        if (prefs != nullptr) {
            suggestion = prefs->GetString(kGcUserName.key, "");
            // The second stored name is used only when the first is empty; with neither, the field
            // opens blank.
            if (suggestion.empty()) suggestion = prefs->GetString(kFbName.key, "");
        }
        SetActive("CreateNameUI", true);
        SetActive("lblNameError", false);
        if (input != nullptr) input->SetText(suggestion);
        return;
    }
    if (ContainsBadWord(name) || name.size() <= 2) {
        SetActive("CreateNameUI", true);
        SetActive("lblNameError", true);
        if (input != nullptr) input->SetText(name);
    }
}

// Nothing is stored until the trimmed name is accepted; on refusal the panel stays open with its
// error label. A missing input field leaves the text empty, which goes through the same test.
void HomeController::OnClickSaveNewName() {
    std::string typed;
    if (GameObject* object = Find("inputNewName")) {
        if (auto* input = object->GetComponent<TextInput>()) typed = input->text();
    }
    const std::string name = TrimName(typed);
    if (!IsNameAccepted(name)) {
        SetActive("lblNameError", true);
        return;
    }
    GameMaster::SetUserName(name);
    SetText("txtUserName", name);
    SetActive("CreateNameUI", false);
    nlohmann::ordered_json fields;
    fields["name"] = name;
    // A lower-case copy goes along with the name as its own field; UpdateUserDataToDB writes the
    // same pair, so the two places must build it alike.
    fields["name_search"] = ToLowerText(name);
    GameMaster::UpdateUserData(GameMaster::UserId(), fields);
}

// Both limits include their own build: with a force value of 120, build 120 is blocked and build
// 121 is not. The forced case is tested first and hides the "later" button, which would otherwise
// bring the main page back. The milder notice offers that button and sets a flag, so it is not
// repeated while the flag holds.
void HomeController::CheckVersionNotice() {
    const std::int32_t build = GameMaster::APP_VERSION_BUILD;
    if (build <= GameMaster::GetRemoteConfigForceUpdateVersion()) {
        SetActive(kMainUI, false);
        SetActive("PanelForceUpdateUI", true);
        SetActive("btnUpdateLater", false);
        SetActive("btnUpdate1", false);
        SetActive("btnUpdate2", true);
    } else if (build <= GameMaster::GetRemoteConfigNoticeUpdateVersion() &&
               !GameMaster::IsShowUpdateVersion()) {
        SetActive(kMainUI, false);
        SetActive("PanelForceUpdateUI", true);
        SetActive("btnUpdateLater", true);
        SetActive("btnUpdate1", true);
        SetActive("btnUpdate2", false);
        GameMaster::SetIsShowUpdateVersion(true);
    }
}

void HomeController::OnClickUpdateVersion() {
    GameMaster::PlaySoundClick();
    if (Device* device = FindService<Device>()) device->OpenUrl(storePageAddress);
}

void HomeController::OnClickLater() {
    GameMaster::PlaySoundClick();
    SetActive("PanelForceUpdateUI", false);
    SetActive(kMainUI, true);
}

// Moves the player up by a single level when the points reach the threshold of the current one,
// and opens the panel. At level 4 with a threshold of 500 and 620 points, the level becomes 5. The
// bonus is only noted here; HideLevelUpUI pays it when the panel is closed.
bool HomeController::CheckLevelUp() {
    // This copy is taken before the level info is replaced below, so the bonus is the one
    // belonging to the level being left.
    const LevelInfo left = GameMaster::CurrLevelInfo();
    const std::int32_t level = GameMaster::UserLevel();
    if (GameMaster::UserExp() < left.ExpNextLevel || level > kHighestLevelForLevelUp) return false;
    // The level setter refuses every change from 100 on: no panel and no second bonus there.
    if (level >= 100) return false;
    GameMaster::SetUserLevel(level + 1);
    // The level is read back because the setter can refuse the change. Going on with an unchanged
    // level would open the panel and grant a bonus for nothing.
    if (GameMaster::UserLevel() == level) return false;
    bonusCoinLevelUp = left.BonusLevelUp;
    SetText("txtBonusLevelUp", std::to_string(bonusCoinLevelUp));
    SetText("txtNewLevel", std::to_string(GameMaster::UserLevel()));
    SetActive(kMainUI, false);
    SetActive("LevelUpUI", true);
    isOpenLevelUp = true;
    // The new level's info has to be in place before UpdateUserInfoData, which takes the bar's
    // start and end from it.
    GameMaster::SetCurrLevelInfo(GameMaster::GetLevelInfo(GameMaster::UserLevel()));
    UpdateUserInfoData();
    nlohmann::ordered_json fields;
    fields["level"] = GameMaster::UserLevel();
    if (!GameMaster::UserId().empty()) GameMaster::UpdateUserData(GameMaster::UserId(), fields);
    GameMaster::LogEventAction("LEVEL_UP_" + std::to_string(GameMaster::UserLevel()));
    return true;
}

// Pays the noted bonus and then sets it to 0, so closing the panel again pays nothing. The user
// data is sent after the payment, so it already holds the raised balance, although the coins are
// still flying.
void HomeController::HideLevelUpUI() {
    GameMaster::PlaySoundClick();
    SetActive("LevelUpUI", false);
    SetActive(kMainUI, true);
    if (bonusCoinLevelUp > 0) ShowCoinMoveAnimtion(bonusCoinLevelUp, 2);
    bonusCoinLevelUp = 0;
    UpdateUserDataToDB();
    isOpenLevelUp = false;
}

// Sends the user data and fetches the message count at most once per local day. The stored value
// is the start of a day: on the same day the difference is 0 and the method leaves, as it does
// when the clock has gone back. The day is stored before the requests go out, so a failed request
// does not reopen the check that day.
void HomeController::CheckCloudSyncOncePerDay() {
    const std::int64_t today = DayStart(settings.localClock());
    if (today - GameMaster::LastTimeUpdateToDb() <= 100) return;
    GameMaster::SetLastTimeUpdateToDb(today);
    UpdateUserDataToDB();
    const std::string userId = GameMaster::UserId();
    GameMaster::UpdateLastLogin(userId);
    GameMaster::GetUserInfoFromDB(
        userId, [self = ref()](const std::optional<nlohmann::ordered_json>& record, const std::string&) {
            auto* home = static_cast<HomeController*>(self.Get());
            if (home == nullptr) return;
            home->newMsgNumber = 0;
            if (record && record->is_object() && record->contains("msg_num")) {
                const auto& value = (*record)["msg_num"];
                if (value.is_number_integer()) {
                    home->newMsgNumber = value.get<std::int32_t>();
                } else if (value.is_string()) {
                    home->newMsgNumber = std::atoi(value.get<std::string>().c_str());
                }
            }
            if (home->newMsgNumber > 0) {
                home->ShowNewMsgIcon();
            } else {
                home->HideNewMsgIcon();
            }
        });
}

// Gathers the local progress into one record and sends it if there is a user id. An empty item or
// mission list, or a character id of 0, is left out of the record instead of being sent as an
// empty value. Without preferences the fields that come from them are left out and the rest still
// goes.
void HomeController::UpdateUserDataToDB() {
    const std::string userId = GameMaster::UserId();
    if (userId.empty()) return;
    CheckedPrefs* prefs = GameMaster::Prefs();
    nlohmann::ordered_json fields;
    fields["level"] = GameMaster::UserLevel();
    fields["name"] = GameMaster::UserName();
    fields["name_search"] = ToLowerText(GameMaster::UserName());
    fields["exp"] = GameMaster::UserExp();
    fields["coin"] = GameMaster::UserCoin();
    fields["team_win"] = GameMaster::TeamDrovikWinCount();
    fields["deathmatch_win"] = GameMaster::DeathMatchWinCount();
    fields["friend_win"] = GameMaster::FriendDrovikWinCount();
    fields["get_bonus_rated"] = GameMaster::GetBonusRated();
    fields["get_bonus_login_fb"] = GameMaster::GetBonusLoginFb();
    fields["get_bonus_share_fb"] = GameMaster::GetBonusShareFb();
    if (prefs != nullptr) {
        const std::string items = prefs->GetString("list_user_item", "");
        if (!items.empty()) fields["list_item"] = items;
        const std::int32_t policer = prefs->GetInt(kItemIdPolicerInUse.key, 0);
        if (policer > 0) fields["policer_in_use"] = policer;
        const std::int32_t gangter = prefs->GetInt(kItemIdGangterInUse.key, 0);
        if (gangter > 0) fields["gangter_in_use"] = gangter;
    }
    fields["score"] = GameMaster::UserScore();
    fields["language"] = GameMaster::SettingLanguage();
    if (prefs != nullptr) {
        fields["unlock_mission"] = prefs->GetInt(kUserUnlockMission.key, kUserUnlockMission.defaultValue);
        const std::string missions = prefs->GetString(kUserListMission.key, "");
        if (!missions.empty()) fields["user_list_mission"] = missions;
    }
    GameMaster::UpdateUserData(userId, fields);
}

// Takes the day from the server time plus the stored difference, unlike the cloud sync check,
// which uses the local clock from the settings.
std::int64_t HomeController::ServerDayStart() {
    return DayStart(GameMaster::CurrServerTime() + GameMaster::DeltaTimeWithServer());
}

void HomeController::CallCheckShowDailyRewardDelay() {
    Log("Home check: seven-day reward");
    // The controller answers with a day number or with nothing; an empty answer opens no panel.
    // The two methods below follow the same pattern with other conditions.
    if (const auto day = DailyRewardController::CallCheckShowDailyReward()) ShowDailyReward(*day);
}

void HomeController::OpenFirstDailyReward() {
    if (const auto day = DailyRewardController::OpenFirstDailyReward()) ShowDailyReward(*day);
}

void HomeController::CheckDailyReward() {
    if (const auto day = DailyRewardController::CheckDailyReward()) ShowDailyReward(*day);
}

// The flag is set even if the panel could not be created. The panel is filled before it is
// activated, so it does not appear with old contents.
void HomeController::ShowDailyReward(std::int32_t day) {
    isShowDailyReward = true;
    if (rewardPanel == nullptr) return;
    rewardPanel->FillAndShowData(day);
    rewardPanel->gameObject().SetActive(true);
}

bool HomeController::CheckCreateNewDailyMission() {
    // The sf:: prefix is needed: without it the name would find this member function, which would
    // then call itself without end.
    if (!sf::CheckCreateNewDailyMission()) return false;
    SetActive("missionNewIcon", true);
    SetActive("missionCompletedIcon", false);
    return true;
}

// Cancels the delayed check from Start and makes it now, so the board opens on the current set.
// The result tells the board whether a new set was created. State 0 then becomes 1, which makes
// the "new" icon disappear at the next UpdateMissionButtonState, for example in HideDailyMission.
void HomeController::OnClickShowDailyMission() {
    GameMaster::PlaySoundClick();
    CancelInvoke("CheckCreateNewDailyMission");
    const bool reload = CheckCreateNewDailyMission();
    if (GameMaster::CurrDailyMissionState() == 0) GameMaster::SetCurrDailyMissionState(1);
    if (missionBoard == nullptr) return;
    missionBoard->InitDataToShow(reload);
    missionBoard->gameObject().SetActive(true);
}

void HomeController::HideDailyMission() {
    GameMaster::PlaySoundClick();
    if (missionBoard != nullptr) missionBoard->gameObject().SetActive(false);
    UpdateMissionButtonState();
}

// Ends a gun trial whose countdown has run out. An id of 0 or less means that no trial is stored.
// If the player owns the gun by now, there is no panel and no weapon change.
void HomeController::CheckFreeTrialGunEnd() {
    const std::int32_t gunId = GameMaster::FreeTrialGunId();
    if (gunId <= 0 || GameMaster::FreeGunTrialCountdown() > 0) return;
    if (!GameMaster::CheckItemHave(gunId)) {
        SetActive("PanelFreeTrialGunEnd", true);
        // Exactly one of the two groups is shown: trial gun 1109 shows the first, and any other id
        // the second.
        SetActive("GroupGun1", gunId == 1109);
        SetActive("GroundGun2", gunId != 1109);
        // Only the loaned gun gives way: a rifle the player chose since stays in use.
        if (GameMaster::ItemIdRifleInUser() == gunId) EquiptFreeTrialGun(1101);
    }
    // Cleared whether or not the player owns the gun, so the next home load leaves at the first
    // test and the panel does not come back.
    GameMaster::SetFreeTrialGunId(0);
}

void HomeController::OnClickCloseFreeTrialGunEnd() {
    GameMaster::PlaySoundClick();
    SetActive("PanelFreeTrialGunEnd", false);
}

// The prompt opens from a count of 4 on, as long as the flag is 0. "Later" resets only the count,
// so the prompt can return after more checks; rating and "never" also set the flag, which keeps it
// closed.
void HomeController::CheckRatePrompt() {
    if (GameMaster::HaveShowReviewRate() == 0 && GameMaster::NumberCheckReviewRate() > 3)
        SetActive("PanelRateApp", true);
}

void HomeController::OnClickRateAppInDialog() {
    GameMaster::PlaySoundClick();
    GameMaster::SetNumberCheckReviewRate(0);
    GameMaster::SetHaveShowReviewRate(1);
    SetActive("PanelRateApp", false);
    if (Device* device = FindService<Device>()) device->OpenUrl(storePageAddress);
}

void HomeController::OnClickLateRateApp() {
    GameMaster::PlaySoundClick();
    GameMaster::SetNumberCheckReviewRate(0);
    SetActive("PanelRateApp", false);
}

void HomeController::OnClickNeverRateApp() {
    GameMaster::PlaySoundClick();
    GameMaster::SetNumberCheckReviewRate(0);
    GameMaster::SetHaveShowReviewRate(1);
    SetActive("PanelRateApp", false);
}

// ---- Pages

void HomeController::ShowPage(std::string_view page, std::string_view event, bool hidesPreview) {
    // Common opening step of the pages. Callers that have a page script call its OnShow after
    // this, when the page is already active.
    GameMaster::PlaySoundClick();
    SetActive(kMainUI, false);
    SetActive(page, true);
    // Left on for a page that keeps the character in view, as the profile does.
    if (hidesPreview) SetActive(kPlayerPos, false);
    if (!event.empty()) GameMaster::LogEventAction(event);
}

void HomeController::HidePage(std::string_view page, bool showsPreview) {
    GameMaster::PlaySoundClick();
    SetActive(page, false);
    if (showsPreview) SetActive(kPlayerPos, true);
    // The main page has to come back before the button state is refreshed: that refresh may find a
    // level-up, which hides the main page again behind its panel. In the opposite order the main
    // page would reappear with the panel open.
    SetActive(kMainUI, true);
    UpdateMissionButtonState();
}

void HomeController::ShowBattleUI() {
    ShowPage("BattleUI", "open_page_battle", true);
    if (HomeBattleUI* battle = HomeBattleUI::staticScript) battle->OnShow();
}
void HomeController::HideBattleUI() { HidePage("BattleUI", true); }

void HomeController::ShowArmoryUI() {
    ShowPage("ArmoryUI", "open_page_armory", true);
    SetActive("CameraDetail", true);
    if (HomeArmoryUI* armory = HomeArmoryUI::staticScript) armory->OnShow();
}

// The character is loaded before its weapon is replaced, and the pointer is fetched after the
// load, so the rifle goes to the character now on display. The data is sent at the end to carry
// over whatever changed while the armory was open.
void HomeController::HideArmoryUI() {
    SetActive("CameraDetail", false);
    HidePage("ArmoryUI", true);
    LoadPlayerAtHome(GameMaster::ItemIdPolicerInUser());
    if (PlayerAtHome* player = characterPreview.player())
        player->ReplaceWeapon(GameMaster::ItemIdRifleInUser());
    UpdateUserCoinLabel();
    UpdateUserDataToDB();
}

void HomeController::ShowSettingUI() {
    ShowPage("SettingUI", "open_page_setting", true);
    if (HomeSettingUI* setting = HomeSettingUI::staticScript) setting->OnShow();
}

void HomeController::HideSettingUI() {
    HidePage("SettingUI", true);
    // The new music volume is applied when the page closes. The setting is divided by 100, so 70
    // becomes 0.7.
    if (GameObject* music = Find("BackgroundMusic")) {
        if (auto* source = music->GetComponent<AudioSource>())
            source->SetVolume(static_cast<float>(GameMaster::SettingSoundBackground()) / 100.0f);
    }
}

void HomeController::ShowProfileUI() {
    // Opens from the main page only; a call while another page has hidden it does nothing, not
    // even the click sound.
    if (!IsActive(kMainUI)) return;
    // The page shows the main page's preview, with the character in use, between its columns.
    ShowPage("ProfileUI", "open_page_profile", false);
    LoadPlayerAtHome(GameMaster::ItemIdPolicerInUser());
    SetActive("CameraDetailProfile", true);
}

void HomeController::HideProfileUI() {
    SetActive("CameraDetailProfile", false);
    HidePage("ProfileUI", true);
    UpdateUserDataToDB();
}

void HomeController::ShowSNSUI() { ShowPage("SNSUI", "open_page_sns", false); }
void HomeController::HideSNSUI() { HidePage("SNSUI", false); }
void HomeController::ShowFriendUI() {
    ShowPage("FriendUI", "open_page_friend", true);
    if (HomeFriendUI* friends = HomeFriendUI::staticScript) friends->OnShow();
}

// OnHide runs after the page has been deactivated, so it must not count on the page being active.
void HomeController::HideFriendUI() {
    HidePage("FriendUI", true);
    if (HomeFriendUI* friends = HomeFriendUI::staticScript) friends->OnHide();
}

// Reacts to a push by the text in data.type; a payload without a data object is dropped, and a
// type sent as a number reads as empty and matches nothing. Kinds "1" and "2" show the notice and
// then either refresh the open message list or light the message icon. Kinds "3" and "4" only
// refresh the request or friend list if that list is the one on view.
void HomeController::HandlePush(const nlohmann::ordered_json& payload) {
    const auto data = payload.find("data");
    if (data == payload.end() || !data->is_object()) return;
    const auto type = data->find("type");
    const std::string kind = type != data->end() && type->is_string() ? type->get<std::string>() : "";
    // The script pointer counts only while the friend page is visible, so a panel left selected on
    // a closed page is not refreshed.
    HomeFriendUI* friends = IsActive("FriendUI") ? HomeFriendUI::staticScript : nullptr;
    if (kind == "1" || kind == "2") {
        if (GameObject* notice = Find("panelPushNotification")) {
            if (auto* panel = notice->GetComponent<PanelNotificationHome>()) panel->ShowPush(payload);
        }
        if (friends != nullptr && friends->shownPanel() == HomeFriendUI::Panel::Messages) {
            friends->ShowPanelListMessage();
        } else {
            ShowNewMsgIcon();
        }
    } else if (kind == "3" && friends != nullptr && friends->shownPanel() == HomeFriendUI::Panel::Requests) {
        friends->ShowPanelFriendRequestUI();
    } else if (kind == "4" && friends != nullptr && friends->shownPanel() == HomeFriendUI::Panel::Friends) {
        friends->ShowPanelListFriendUI();
    }
}

void HomeController::ShowTreasuryUI() {
    GameMaster::PlaySoundClick();
    GameMaster::LogEventAction("open_page_treasury");
    OnClickOpenShopFromArmory();
}

// The treasury opens on top of the current page, which stays active. That is how HideTreasuryUI
// knows which detail camera, armory or profile, to switch back on, so do not close the page below
// here.
void HomeController::OnClickOpenShopFromArmory() {
    if (IsActive("ArmoryUI")) SetActive("CameraDetail", false);
    if (IsActive("ProfileUI")) SetActive("CameraDetailProfile", false);
    SetActive("TreasuryUI", true);
    SetText("txtCurrCoinInTreasure", std::to_string(GameMaster::UserCoin()));
}

void HomeController::HideTreasuryUI() {
    GameMaster::PlaySoundClick();
    SetActive("TreasuryUI", false);
    // Coins that land while the treasury is open are added to its counter alone, so the main
    // page's counter and the armory's are rewritten from the balance on closing.
    UpdateUserCoinLabel();
    if (IsActive("ArmoryUI")) SetActive("CameraDetail", true);
    if (IsActive("ProfileUI")) SetActive("CameraDetailProfile", true);
    if (HomeArmoryUI* armory = HomeArmoryUI::staticScript) armory->UpdateCoinLabel();
}

void HomeController::ShowLeaderBoard() {
    GameMaster::PlaySoundClick();
    GameMaster::LogEventAction("open_page_leaderboard");
    GameMaster::ShowLeaderBoard();
}

void HomeController::ShowRankingUI() {
    GameMaster::PlaySoundClick();
    GameMaster::ShowLeaderBoard();
}

void HomeController::OnClickStartZombie() {
    GameMaster::PlaySoundClick();
    openZombieMode = 1;
    OpenMissionBoard();
}

void HomeController::ShowBattleMissionMode() {
    openZombieMode = 0;
    OpenMissionBoard();
}

// Both entries, zombie and battle, set openZombieMode first and then meet here. The flag
// isMissionBoardOpen makes Update watch for the board closing itself. If the scene has no board,
// the main page and the preview are put back, so the player is not left on an empty screen.
void HomeController::OpenMissionBoard() {
    SetActive(kMainUI, false);
    SetActive(kPlayerPos, false);
    if (GameObject* board = Find("MissionUI")) {
        if (auto* missions = board->GetComponent<MissionController>()) {
            // These fields are filled before the board is activated, so code that runs on
            // activation already finds the mode and the pages to return to.
            missions->isZombieMode = openZombieMode == 1;
            missions->HomeUI = Find(kMainUI);
            missions->BattleUI = Find("BattleUI");
        }
        board->SetActive(true);
        isMissionBoardOpen = true;
    } else {
        LogError("Home: no mission board (MissionUI)");
        SetActive(kMainUI, true);
        SetActive(kPlayerPos, true);
    }
}

// Returns to the main page from the mission board or the battle page. Deactivating the board here
// also makes the next Update clear isMissionBoardOpen.
void HomeController::CallShowHomeUI() {
    SetActive("MissionUI", false);
    SetActive("BattleUI", false);
    SetActive(kPlayerPos, true);
    SetActive(kMainUI, true);
    UpdateMissionButtonState();
}

void HomeController::ShowBattleUIFromMessage() {
    SetActive("FriendUI", false);
    SetActive(kMainUI, false);
    SetActive(kPlayerPos, false);
    SetActive("BattleUI", true);
}

void HomeController::OnClickHidePanelNotEnoughCoin() {
    GameMaster::PlaySoundClick();
    SetActive("PanelNotEnoughCoin", false);
}

void HomeController::OnClickCloseReloadRewardAds() {
    GameMaster::PlaySoundClick();
    SetActive("PanelReloadRewardAds", false);
}

void HomeController::ShowPanelRecoverOK() { SetActive("PanelRecoverOK", true); }

void HomeController::HidePanelRecoverOK() {
    GameMaster::PlaySoundClick();
    SetActive("PanelRecoverOK", false);
}

void HomeController::HideNewMsgIcon() { SetActive("iconNewMessage", false); }
void HomeController::ShowNewMsgIcon() { SetActive("iconNewMessage", true); }

// Puts the canvas scaling value back to 0 where FitScreen had set it to 1; the reference
// resolution stays as it is.
void HomeController::ResetMatchWidthOrHeight() {
    if (Canvas* canvas = engine().FindObjectOfType<Canvas>(true))
        canvas->SetReferenceResolution(canvas->referenceResolution(), 0);
}

// ---- Shortcuts

void HomeController::AutoGotoMission(std::int32_t missionId) {
    // Mode and map are stored before the hook runs, so the room search can read them from
    // GameMaster. Without a hook the choice is still stored, but no room is joined.
    const auto join = [this](int mode, const std::string& mapId) {
        GameMaster::SetBattleMode(mode);
        GameMaster::SetMapId(mapId);
        if (settings.hooks.joinRoom) settings.hooks.joinRoom(mapId);
    };
    switch (missionId) {
        case 9:
            ShowTreasuryUI();
            return;
        case 10:
        case 25:
            ShowBattleMissionMode();
            return;
        case 12:
        case 14:
            ShowArmoryUI();
            return;
        case 18:
        case 27:
            // These two missions only fix the battle mode; the player still picks the map on the
            // page.
            GameMaster::SetBattleMode(1);
            ShowBattleUI();
            return;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 15:
        case 16:
        case 20:
        case 21:
        case 22:
        case 23:
            ShowBattleUI();
            return;
        case 17:
            join(1, "Map_08");
            return;
        case 19:
            join(1, "Map_04");
            return;
        case 26:
            join(1, "Map_11");
            return;
        case 28:
            join(1, "Map_21");
            return;
        case 29:
            join(1, "Map_15");
            return;
        case 30:
            join(1, "Map_16");
            return;
        case 24:
            // The one direct join in mode 2; mission 17, by contrast, joins Map_08 in mode 1.
            join(2, "Map_50");
            return;
        default:
            return;
    }
}

void HomeController::OnClickQuickBattleMap(const std::string& mapId) {
    GameMaster::PlaySoundClick();
    GameMaster::SetBattleMode(1);
    GameMaster::SetMapId(mapId);
    if (settings.hooks.joinRoom) settings.hooks.joinRoom(mapId);
    GameMaster::LogEventAction("open_map_" + mapId);
    GameMaster::LogEventAction("play_battle_mode_" + std::to_string(GameMaster::BattleMode()));
}

// ---- Rewarded videos

void HomeController::LoadRewardedVideo() {
    if (Ads* ads = FindService<Ads>()) ads->Load(adRewardUnitId);
}

void HomeController::OnClickWatchAdsOnShop() {
    GameMaster::PlaySoundClick();
    GameMaster::LogEventAction("view_reward_ad_shop");
    CallShowRewardAds(1);
}

void HomeController::OnClickWatchAdsOnArmory() {
    GameMaster::PlaySoundClick();
    GameMaster::LogEventAction("view_reward_ad_armory");
    CallShowRewardAds(2);
}

void HomeController::OnClickWatchAdsOnHome() {
    GameMaster::PlaySoundClick();
    GameMaster::LogEventAction("view_reward_ad_armory");
    CallShowRewardAds(3);
}

void HomeController::OnClickWatchAdsForFsOnBattle() {
    GameMaster::PlaySoundClick();
    GameMaster::LogEventAction("view_reward_ad_fs");
    CallShowRewardAds(4);
}

// The kind is stored before the video starts because the completion callback carries no kind of
// its own: OnShowComplete reads it from this member. When no video is ready, a panel says so.
void HomeController::CallShowRewardAds(std::int32_t kind) {
    typeWatchRewardAds = kind;
    Ads* ads = FindService<Ads>();
    if (GameMaster::AdRewardIsLoaded() && ads != nullptr) {
        ads->Show(adRewardUnitId);
    } else {
        SetActive("PanelReloadRewardAds", true);
    }
}

void HomeController::OnAdLoaded(const std::string& placement) {
    if (placement == adRewardUnitId) GameMaster::SetAdRewardIsLoaded(true);
}

// A failed load is repeated at once, up to the retry limit: with a limit of 3 there would be the
// first load and three more. The count starts again from 0 after a completed video, or in Start
// when no video is loaded.
void HomeController::OnAdFailedToLoad(const std::string& placement, const std::string& message) {
    if (placement != adRewardUnitId) return;
    if (tryLoadAdRewardTime >= kMaximumRewardLoadRetries) {
        Log("Rewarded video load failed (" + message + "); no more retries");
        return;
    }
    ++tryLoadAdRewardTime;
    LoadRewardedVideo();
}

void HomeController::OnShowFailure(const std::string& placement, const std::string& message) {
    if (placement == adRewardUnitId) Log("Rewarded video failed to show: " + message);
}

// Pays only for a video of this placement that was watched to the end; a skipped one leaves the
// method at the first test.
void HomeController::OnShowComplete(const std::string& placement, AdShowCompletion completion) {
    if (placement != adRewardUnitId || completion != AdShowCompletion::Completed) return;
    Log("Rewarded video completed, kind " + std::to_string(typeWatchRewardAds));
    const int kind = typeWatchRewardAds;
    // The kind is cleared before the payment, so a repeated completion callback finds 0 and pays
    // nothing. The loaded flag is cleared as well, because the video has been used and
    // CallShowRewardAds must wait for the next one.
    typeWatchRewardAds = 0;
    tryLoadAdRewardTime = 0;
    GameMaster::SetAdRewardIsLoaded(false);
    PayReward(kind);
    LoadRewardedVideo();
}

// Sends the reward to the place that asked for the video. The home pays plain coins itself for
// kinds 1 to 3, while the other handled kinds go to the reward panel, the mission board or the
// armory, each skipped if it does not exist. Kind 0, left after a payment, reaches the default and
// does nothing.
void HomeController::PayReward(int kind) {
    switch (kind) {
        case 1:
            UpdateUserCoinEffect(kRewardVideoCoins);
            DailyMissionEvents::ShopVideoWatched();
            break;
        case 2:
        case 3:
            UpdateUserCoinEffect2(kRewardVideoCoins);
            SetActive("PanelNotEnoughCoin", false);
            break;
        case kRewardKindDailyRewardX2:
            if (rewardPanel != nullptr) rewardPanel->CallHandleWhenRewardClosed(kind);
            break;
        case kRewardKindWheelRespin:
        case kRewardKindWheelPrizeX2:
        case kRewardKindMissionX2:
            if (missionBoard != nullptr) missionBoard->CallHandleWhenRewardClosed(kind);
            break;
        case 30:
        case 31:
            if (HomeArmoryUI* armory = HomeArmoryUI::staticScript) armory->CallHandleWhenRewardClosed(kind);
            break;
        default:
            break;  // kind 4 (battle page) grants nothing yet
    }
}

// ---- Coins

void HomeController::UpdateUserCoinEffect(std::int32_t addCoin) {
    ShowCoinMoveAnimtion(addCoin, IsActive("TreasuryUI") ? 3 : 2);
}

void HomeController::UpdateUserCoinEffect2(std::int32_t addCoin) { ShowCoinMoveAnimtion(addCoin, 2); }

void HomeController::UpdateUserCoinEffect3(std::int32_t coinNumber) { ShowCoinFlyUpEff(coinNumber); }

// Credits the coins and queues the animation that shows it. An amount of 0 or less is ignored, so
// this cannot be used to take coins away.
void HomeController::ShowCoinMoveAnimtion(std::int32_t coinNumber, int type) {
    if (coinNumber <= 0) return;
    // The balance is raised at once, before any sprite flies, so leaving the home in the middle of
    // the flight costs the player nothing. The label follows later, coin by coin.
    GameMaster::SetUserCoin(GameMaster::UserCoin() + coinNumber);
    PlaySoundUpgradeItem();
    const Device* device = FindService<Device>();
    const ScreenSize screen = device != nullptr ? device->GetScreenSize() : ScreenSize{1334, 750};
    const CoinFlightGeometry points =
        CoinFlightPoints({static_cast<float>(screen.width), static_cast<float>(screen.height)}, type);
    // The amount is carried by split.count sprites worth split.value each, so the number of
    // sprites need not equal the number of coins.
    const CoinSplit split = SplitCoins(coinNumber);
    std::uniform_real_distribution<float> offsetX(-400, 400), offsetY(-200, 200), velocityX(-1500, 1500),
        velocityY(-1500, -1000), travel(1.5f, 4.0f);
    for (std::int32_t i = 0; i < split.count; ++i) {
        PendingCoin coin;
        coin.start = points.start + Vector2{offsetX(random), offsetY(random)};
        coin.end = points.end;
        coin.value = split.value;
        coin.velocity = {velocityX(random), velocityY(random)};
        coin.timeToMove = travel(random);
        pendingCoins.push_back(coin);
    }
}

// Here the queue gets one sprite per coin, so a call with 20 queues 20 sprites, which take 20
// updates to appear. They fly to 20 units above twice the start height, spread by up to 100 units
// to either side.
void HomeController::ShowCoinFlyUpEff(std::int32_t number) {
    if (number <= 0) return;
    GameMaster::SetUserCoin(GameMaster::UserCoin() + number);
    const Device* device = FindService<Device>();
    const ScreenSize screen = device != nullptr ? device->GetScreenSize() : ScreenSize{1334, 750};
    const CoinFlightGeometry points =
        CoinFlightPoints({static_cast<float>(screen.width), static_cast<float>(screen.height)}, 2);
    const float topEdge = points.start.y * 2;
    std::uniform_real_distribution<float> offsetX(-400, 400), offsetY(-200, 200), endX(-100, 100),
        velocityX(-1000, 1000), velocityY(-1000, -500), travel(1.5f, 4.0f);
    for (std::int32_t i = 0; i < number; ++i) {
        PendingCoin coin;
        coin.start = points.start + Vector2{offsetX(random), offsetY(random)};
        coin.end = {points.start.x + endX(random), topEdge + 20};
        coin.velocity = {velocityX(random), velocityY(random)};
        coin.timeToMove = travel(random);
        // Marks the sprite as decoration: DrawPendingCoin gives it no arrival callback. That is
        // why the label is brought up to date at the end of this method instead of coin by coin.
        coin.toCounter = false;
        pendingCoins.push_back(coin);
    }
    UpdateUserCoinLabel();
}

// Counts the sprites already drawn and still alive; coins waiting in the queue are not included.
// Dead references are skipped here because Update removes them only once per frame.
std::size_t HomeController::flyingCoinCount() const {
    return static_cast<std::size_t>(std::count_if(
        liveCoins.begin(), liveCoins.end(), [](const ObjectRef<GameObject>& coin) { return coin.Get(); }));
}

void HomeController::Update() {
    // The board closes itself: the preview comes back with the page it returns to.
    if (isMissionBoardOpen && !IsActive("MissionUI")) {
        isMissionBoardOpen = false;
        if (IsActive(kMainUI)) {
            SetActive(kPlayerPos, true);
            UpdateMissionButtonState();
        }
    }
    // Draws a single coin per frame, so a burst of 5 is spread over 5 updates. The index moves
    // through the vector without erasing from it, and both are reset once the end is reached;
    // coins queued meanwhile are appended and drawn in turn.
    if (nextPendingCoin < pendingCoins.size()) DrawPendingCoin();
    if (nextPendingCoin >= pendingCoins.size()) {
        pendingCoins.clear();
        nextPendingCoin = 0;
    }
    std::erase_if(liveCoins, [](const ObjectRef<GameObject>& coin) { return coin.Get() == nullptr; });
}

void HomeController::DrawPendingCoin() {
    // Taken as a copy, so the values stay valid even if the queue grows and moves its storage
    // while the sprite is set up.
    const PendingCoin coin = pendingCoins[nextPendingCoin++];
    GameObject* canvas = Find("Canvas");
    GameObject& sprite = engine().CreateGameObject(coin.toCounter ? "MoveCoin" : "MoveFs");
    if (canvas != nullptr) sprite.transform().SetParent(&canvas->transform(), false);
    auto* rect = sprite.AddComponent<RectTransform>();
    rect->SetAnchors({0, 0});
    rect->SetSizeDelta({36, 36});
    rect->SetAnchoredPosition(coin.start);
    auto* image = sprite.AddComponent<Image>();
    image->sprite = "UI/coin";
    image->color = Color{1.0f, 0.8f, 0.15f, 1};
    // Keeps a coin that flies over a button from catching the click.
    image->raycastTarget = false;
    // Coins for the counter report their value as they land; the fly-up coins add nothing.
    CoinSprite* move = nullptr;
    if (coin.toCounter) {
        auto* counted = sprite.AddComponent<MoveCoin>();
        // The coin may land after the home has been destroyed, so the callback goes through a
        // reference and drops the value if the home is gone. The balance was already credited when
        // the coin was queued.
        counted->onArrived = [self = ref()](std::int32_t value) {
            if (auto* home = static_cast<HomeController*>(self.Get())) home->IncreaseUserCoinEff(value);
        };
        move = counted;
    } else {
        move = sprite.AddComponent<MoveFs>();
    }
    move->StartMove(coin.start.x, coin.start.y, coin.end.x, coin.end.y, coin.value, coin.velocity.x,
                    coin.velocity.y, coin.timeToMove, static_cast<std::uint32_t>(random()));
    // Only a reference is kept: the list does not own the sprite, and Update drops the entry when
    // the object no longer exists.
    liveCoins.push_back(sprite.ref());
}

// Adds a landed coin's value to the number on the label, not to the balance. A label reading "120"
// becomes "130" for a value of 10. This depends on plain digits: "1,200" would be read as 1.
void HomeController::IncreaseUserCoinEff(std::int32_t coin) {
    const bool isTreasury = IsActive("TreasuryUI");
    const std::string_view counter = isTreasury ? "txtCurrCoinInTreasure" : "txtUserCoin";
    if (GameObject* object = Find(counter)) {
        if (auto* label = object->GetComponent<Label>()) {
            const int shown = std::atoi(label->text().c_str());
            label->SetText(std::to_string(shown + coin));
        }
    }
    PulseCoinIcon(isTreasury ? "rectIconCoin" : "rectIconCoin2");
}

// Schedules five scale steps 0.03 seconds apart, from 0 to 0.12 seconds; the last sets the scale
// back to 1, so the icon does not stay enlarged. Each step has its own timer name, such as
// "rectIconCoin_0", and looks the icon up again in case it has gone by then.
void HomeController::PulseCoinIcon(std::string_view iconName) {
    GameObject* icon = Find(iconName);
    if (icon == nullptr) return;
    // An owned copy for the delayed steps: a string_view could refer to text that no longer exists
    // when they run.
    const std::string name(iconName);
    const float scales[] = {1.1f, 1.15f, 1.25f, 1.1f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        const float scale = scales[i];
        Invoke(name + "_" + std::to_string(i), 0.03f * static_cast<float>(i), [this, name, scale] {
            if (GameObject* target = Find(name)) target->transform().SetLocalScale({scale, scale, 1});
        });
    }
}

// ---- Sounds

void HomeController::PlayBackground(bool isPlaying) {
    GameObject* music = Find("BackgroundMusic");
    auto* source = music != nullptr ? music->GetComponent<AudioSource>() : nullptr;
    if (source == nullptr) return;
    // The music ignores the listener's volume: its own volume is the setting.
    source->SetVolume(static_cast<float>(GameMaster::SettingSoundBackground()) / 100.0f);
    // Music that is already playing is left alone, so a second call does not start the track
    // again. The volume above is applied in either case, even just before a stop.
    if (isPlaying && !source->isPlaying()) source->Play();
    if (!isPlaying) source->Stop();
}

// Only the volume goes to 0; the track keeps running. UnMuteBGSound reads the setting again
// instead of a remembered value, so a volume changed in between takes effect.
void HomeController::MuteBGSound() {
    if (GameObject* music = Find("BackgroundMusic")) {
        if (auto* source = music->GetComponent<AudioSource>()) source->SetVolume(0);
    }
}

void HomeController::UnMuteBGSound() {
    if (GameObject* music = Find("BackgroundMusic")) {
        if (auto* source = music->GetComponent<AudioSource>())
            source->SetVolume(static_cast<float>(GameMaster::SettingSoundBackground()) / 100.0f);
    }
}

void HomeController::StopBackgroundSound() { PlayBackground(false); }
void HomeController::StopHomeBackground() { PlayBackground(false); }

void HomeController::PauseBackgroundSound() {
    if (GameObject* music = Find("BackgroundMusic")) {
        if (auto* source = music->GetComponent<AudioSource>(); source != nullptr && source->isPlaying())
            source->Stop();
    }
}

void HomeController::UnPauseBackgroundSound() {
    if (GameObject* music = Find("BackgroundMusic")) {
        if (auto* source = music->GetComponent<AudioSource>(); source != nullptr && source->playingTime() > 0)
            source->Play();
    }
}

void HomeController::PlaySoundUpgradeItem() {
    if (GameObject* sound = Find("SoundReward")) {
        if (auto* source = sound->GetComponent<AudioSource>()) source->PlayOneShot(source->clip);
    }
}

}  // namespace sf
