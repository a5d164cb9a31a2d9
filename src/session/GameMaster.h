// The hub of a run: the one object that holds the player's profile and settings in
// memory. Reading a property never touches the store; setting a persisted property
// writes it through the checked preference store at once. Callers reach the live hub
// through the static operations, which work on `staticScript`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/prefs/PreferenceStore.h"
#include "session/CheckedPrefs.h"
#include "session/IdMap.h"
#include "session/InterstitialAds.h"
#include "session/Inventory.h"
#include "session/ItemCatalogue.h"
#include "session/LevelInfo.h"
#include "session/PreferenceSecrets.h"
#include "session/ProfileKeys.h"
#include "session/Progression.h"
#include "session/TimeValue.h"

namespace sf {

class AdsListener;
class LevelInfoTable;
enum class UserCheckResult;
enum class UserCreationResult;

// Where one on-screen match control sits: anchor side (1 left edge, 2 right edge)
// and the offset of its pivot from that anchor corner, in canvas units.
struct ControlPlacement {
    std::int32_t anchor = 1;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const ControlPlacement&) const = default;
};

// The fourteen match controls, in the order of the stored layout.
enum class MatchControl {
    Fire2,
    Joystick,
    RestoreHp,
    Grenade,
    Fire1,
    Jump,
    MoveDown,
    Reload,
    Zoom,
    HpBar,
    ChatBtn,
    ChatBox,
    MiniMap,
    UserCoin
};
inline constexpr std::size_t kMatchControlCount = 14;
using ControlLayout = std::array<ControlPlacement, kMatchControlCount>;

struct GameMasterServices {
    std::string deviceId;
    std::optional<PreferenceSecrets> secrets;
    LocalClock localClock = CurrentLocalTimeValue;
    std::uint32_t randomSeed = std::random_device{}();
    // The level ladder `LoadUserData` builds `CurrLevelInfo` from; must outlive the hub.
    const LevelInfoTable* levelTable = nullptr;
};

class GameMaster {
public:
    static constexpr std::string_view APP_VERSION = "2.4.7";
    static constexpr std::int32_t APP_VERSION_BUILD = 132;

    // The live hub; set by the constructor, cleared when that hub is destroyed.
    static inline GameMaster* staticScript = nullptr;

    // Installs the store secrets before anything reads or writes the store.
    GameMaster(PreferenceStore& store, GameMasterServices services);
    ~GameMaster();
    GameMaster(const GameMaster&) = delete;
    GameMaster& operator=(const GameMaster&) = delete;

    // The checked store of the live hub, for the keys that have no property; null
    // (after a logged error) when no hub exists.
    static CheckedPrefs* Prefs();

    // Start-up step: reads the settings into memory; "start_time_play_game" and
    // "get_bonus_share_fb" are written back.
    static void LoadSettingParams();
    // Reads the profile into memory; writes back only a filled-in "user_uuid" and "user_name".
    static void LoadUserData();
    static void LoadListDailyMission();
    // Uses a stored language 1 to 12, else picks one from the system language and
    // stores it; then loads that language's terms.
    static void ChooseAndLoadLanguage(std::string_view systemLanguage);
    // The last step of LoadSettingParams: reads the 42 control layout keys with their defaults.
    static void LoadCustomSettingControl();

    // Identity and accounts.
    static std::string UserId();
    static void SetUserId(std::string_view value);
    static std::string UUID();
    static void SetUUID(std::string_view value);
    static std::string UserName();
    static void SetUserName(std::string_view value);
    static std::string FbId();
    static void SetFbId(std::string_view value);
    static std::string FbName();
    static void SetFbName(std::string_view value);
    static std::string FbAvatar();
    static void SetFbAvatar(std::string_view value);
    static std::int32_t UserIsBlocked();
    static void SetUserIsBlocked(std::int32_t value);

    // Progress. The level can be raised to 100 or past it once, never changed after.
    static std::int32_t UserLevel();
    static void SetUserLevel(std::int32_t value);
    static std::int32_t UserExp();
    static void SetUserExp(std::int32_t value);
    static std::int32_t UserCoin();
    static void SetUserCoin(std::int32_t value);
    static std::int32_t UserScore();
    static void SetUserScore(std::int32_t value);
    static std::int32_t TeamDrovikWinCount();
    static void SetTeamDrovikWinCount(std::int32_t value);
    static std::int32_t DeathMatchWinCount();
    static void SetDeathMatchWinCount(std::int32_t value);
    static std::int32_t FriendDrovikWinCount();
    static void SetFriendDrovikWinCount(std::int32_t value);
    static std::int32_t MatchCounter();
    static void SetMatchCounter(std::int32_t value);

    // Inventory slots and the loaned gun.
    static std::int32_t ItemIdRifleInUser();
    static void SetItemIdRifleInUser(std::int32_t value);
    static std::int32_t ItemIdShortGunInUser();
    static void SetItemIdShortGunInUser(std::int32_t value);
    static std::int32_t ItemIdMeleeInUser();
    static void SetItemIdMeleeInUser(std::int32_t value);
    static std::int32_t ItemIdSniperInUser();
    static void SetItemIdSniperInUser(std::int32_t value);
    static std::int32_t ItemIdGrenadeInUser();
    static void SetItemIdGrenadeInUser(std::int32_t value);
    static std::int32_t ItemIdRestoreInUser();
    static void SetItemIdRestoreInUser(std::int32_t value);
    static std::int32_t ItemIdPolicerInUser();
    static void SetItemIdPolicerInUser(std::int32_t value);
    static std::int32_t ItemIdGangterInUser();
    static void SetItemIdGangterInUser(std::int32_t value);
    static std::int32_t FreeTrialGunId();
    static void SetFreeTrialGunId(std::int32_t value);
    static std::int32_t FreeGunTrialCountdown();
    static void SetFreeGunTrialCountdown(std::int32_t value);

    // Daily reward and daily missions.
    static std::int32_t FirstDailyReward();
    static void SetFirstDailyReward(std::int32_t value);
    static std::int32_t RewardDay1();
    static void SetRewardDay1(std::int32_t value);
    static std::int32_t RewardDay2();
    static void SetRewardDay2(std::int32_t value);
    static std::int32_t RewardDay3();
    static void SetRewardDay3(std::int32_t value);
    static std::int32_t RewardDay4();
    static void SetRewardDay4(std::int32_t value);
    static std::int32_t RewardDay5();
    static void SetRewardDay5(std::int32_t value);
    static std::int32_t RewardDay6();
    static void SetRewardDay6(std::int32_t value);
    static std::int32_t RewardDay7();
    static void SetRewardDay7(std::int32_t value);
    static std::int64_t LastTimeCheckDailyReward();
    static void SetLastTimeCheckDailyReward(std::int64_t value);
    static const IdMap& ListDailyMissionState();
    static void SetListDailyMissionState(IdMap value);
    static const IdMap& ListDailyMissionValue();
    static void SetListDailyMissionValue(IdMap value);
    static const IdMap& ListDailyMissionTarget();
    static void SetListDailyMissionTarget(IdMap value);
    static std::int32_t DailyMissionActivityPoint();
    static void SetDailyMissionActivityPoint(std::int32_t value);
    static std::int32_t CurrDailyMissionState();
    static void SetCurrDailyMissionState(std::int32_t value);
    static std::int64_t LastTimeCreateDailyMission();
    static void SetLastTimeCreateDailyMission(std::int64_t value);
    // The day's mission set. Defined in session/DailyMissionSet.cpp: a new set drawn
    // for `UserLevel`; a value raised only while below its target (it may pass it);
    // a state set only for a mission of the set. Each change is stored at once.
    static void CreateNewDailyMission(bool isFirstMission);
    static void ChangeDailyMissionValue(std::int32_t missionId, std::int32_t val);
    static void ChangeDailyMissionState(std::int32_t missionId, std::int32_t state);
    static void SaveListDailyMission();

    // Times. The four server-clock values are set in memory only; the server-time
    // routine stores them itself.
    static std::int64_t StartTimePlayGame();
    static void SetStartTimePlayGame(std::int64_t value);
    static std::int64_t LastTimeUpdateToDb();
    static void SetLastTimeUpdateToDb(std::int64_t value);
    static std::int64_t FirstTimeInstallApp();
    static void SetFirstTimeInstallApp(std::int64_t value);
    static std::int64_t DeltaTimeWithServer();
    static void SetDeltaTimeWithServer(std::int64_t value);
    static std::int64_t CurrServerTime();
    static void SetCurrServerTime(std::int64_t value);
    static std::int64_t LastTimeCallServer();
    static void SetLastTimeCallServer(std::int64_t value);

    // Settings.
    static std::int32_t SettingSoundBackground();
    static void SetSettingSoundBackground(std::int32_t value);
    static std::int32_t SettingSoundEffect();
    static void SetSettingSoundEffect(std::int32_t value);
    static std::int32_t SettingSensitivity();
    static void SetSettingSensitivity(std::int32_t value);
    static std::int32_t SettingQuality();
    static void SetSettingQuality(std::int32_t value);
    static std::int32_t SettingBloodEffect();
    static void SetSettingBloodEffect(std::int32_t value);
    static std::int32_t SettingLanguage();
    static void SetSettingLanguage(std::int32_t value);
    static std::int32_t SettingAutoShot();
    static void SetSettingAutoShot(std::int32_t value);
    static std::int32_t SettingShadow();
    static void SetSettingShadow(std::int32_t value);

    // Ads, rating and bonuses.
    static std::int32_t ShowAdsCounter();
    static void SetShowAdsCounter(std::int32_t value);
    static std::int32_t HaveShowReviewRate();
    static void SetHaveShowReviewRate(std::int32_t value);
    static std::int32_t NumberCheckReviewRate();
    static void SetNumberCheckReviewRate(std::int32_t value);
    static std::int32_t PreMapSelected();
    static void SetPreMapSelected(std::int32_t value);
    static std::int32_t GetBonusRated();
    static void SetGetBonusRated(std::int32_t value);
    static std::int32_t GetBonusLoginFb();
    static void SetGetBonusLoginFb(std::int32_t value);
    static std::int32_t GetBonusShareFb();
    static void SetGetBonusShareFb(std::int32_t value);

    // Held in memory only.
    static std::string MapId();
    static void SetMapId(std::string_view value);
    static std::string RoomKey();
    static void SetRoomKey(std::string_view value);
    static std::int32_t BattleMode();
    static void SetBattleMode(std::int32_t value);
    static std::int32_t FriendDrovikMode();
    static void SetFriendDrovikMode(std::int32_t value);
    static std::int32_t CurrMissionid();
    static void SetCurrMissionid(std::int32_t value);
    static bool IsFirstRun();
    static void SetIsFirstRun(bool value);
    static bool IsShowUpdateVersion();
    static void SetIsShowUpdateVersion(bool value);
    static bool AdRewardIsLoaded();
    static void SetAdRewardIsLoaded(bool value);
    static bool LoggedToGameCenter();
    static void SetLoggedToGameCenter(bool value);
    static std::int32_t ItemIdRifleInUserTmp();
    static void SetItemIdRifleInUserTmp(std::int32_t value);
    // The record of the current level; callers set the new level's record after a level-up.
    static LevelInfo CurrLevelInfo();
    static void SetCurrLevelInfo(const LevelInfo& value);

    // Control layout of the match screens (anchor, x, y of each control). Saving
    // assigns all fourteen and stores the 42 keys in one batch, in table order.
    static ControlPlacement SettingControl(MatchControl control);
    static ControlLayout SettingControlLayout();
    static void SaveSettingControllerUI(const ControlLayout& layout);
    static std::int32_t SettingControlFire2Anchor() { return SettingControl(MatchControl::Fire2).anchor; }
    static std::int32_t SettingControlFire2X() { return SettingControl(MatchControl::Fire2).x; }
    static std::int32_t SettingControlFire2Y() { return SettingControl(MatchControl::Fire2).y; }
    static std::int32_t SettingControlJoystickAnchor() {
        return SettingControl(MatchControl::Joystick).anchor;
    }
    static std::int32_t SettingControlJoystickX() { return SettingControl(MatchControl::Joystick).x; }
    static std::int32_t SettingControlJoystickY() { return SettingControl(MatchControl::Joystick).y; }
    static std::int32_t SettingControlRestoreHpAnchor() {
        return SettingControl(MatchControl::RestoreHp).anchor;
    }
    static std::int32_t SettingControlRestoreHpX() { return SettingControl(MatchControl::RestoreHp).x; }
    static std::int32_t SettingControlRestoreHpY() { return SettingControl(MatchControl::RestoreHp).y; }
    static std::int32_t SettingControlGrenadeAnchor() { return SettingControl(MatchControl::Grenade).anchor; }
    static std::int32_t SettingControlGrenadeX() { return SettingControl(MatchControl::Grenade).x; }
    static std::int32_t SettingControlGrenadeY() { return SettingControl(MatchControl::Grenade).y; }
    static std::int32_t SettingControlFire1Anchor() { return SettingControl(MatchControl::Fire1).anchor; }
    static std::int32_t SettingControlFire1X() { return SettingControl(MatchControl::Fire1).x; }
    static std::int32_t SettingControlFire1Y() { return SettingControl(MatchControl::Fire1).y; }
    static std::int32_t SettingControlJumpAnchor() { return SettingControl(MatchControl::Jump).anchor; }
    static std::int32_t SettingControlJumpX() { return SettingControl(MatchControl::Jump).x; }
    static std::int32_t SettingControlJumpY() { return SettingControl(MatchControl::Jump).y; }
    static std::int32_t SettingControlMoveDownAnchor() {
        return SettingControl(MatchControl::MoveDown).anchor;
    }
    static std::int32_t SettingControlMoveDownX() { return SettingControl(MatchControl::MoveDown).x; }
    static std::int32_t SettingControlMoveDownY() { return SettingControl(MatchControl::MoveDown).y; }
    static std::int32_t SettingControlReloadAnchor() { return SettingControl(MatchControl::Reload).anchor; }
    static std::int32_t SettingControlReloadX() { return SettingControl(MatchControl::Reload).x; }
    static std::int32_t SettingControlReloadY() { return SettingControl(MatchControl::Reload).y; }
    static std::int32_t SettingControlZoomAnchor() { return SettingControl(MatchControl::Zoom).anchor; }
    static std::int32_t SettingControlZoomX() { return SettingControl(MatchControl::Zoom).x; }
    static std::int32_t SettingControlZoomY() { return SettingControl(MatchControl::Zoom).y; }
    static std::int32_t SettingControlHpBarAnchor() { return SettingControl(MatchControl::HpBar).anchor; }
    static std::int32_t SettingControlHpBarX() { return SettingControl(MatchControl::HpBar).x; }
    static std::int32_t SettingControlHpBarY() { return SettingControl(MatchControl::HpBar).y; }
    static std::int32_t SettingControlChatBtnAnchor() { return SettingControl(MatchControl::ChatBtn).anchor; }
    static std::int32_t SettingControlChatBtnX() { return SettingControl(MatchControl::ChatBtn).x; }
    static std::int32_t SettingControlChatBtnY() { return SettingControl(MatchControl::ChatBtn).y; }
    static std::int32_t SettingControlChatBoxAnchor() { return SettingControl(MatchControl::ChatBox).anchor; }
    static std::int32_t SettingControlChatBoxX() { return SettingControl(MatchControl::ChatBox).x; }
    static std::int32_t SettingControlChatBoxY() { return SettingControl(MatchControl::ChatBox).y; }
    static std::int32_t SettingControlMiniMapAnchor() { return SettingControl(MatchControl::MiniMap).anchor; }
    static std::int32_t SettingControlMiniMapX() { return SettingControl(MatchControl::MiniMap).x; }
    static std::int32_t SettingControlMiniMapY() { return SettingControl(MatchControl::MiniMap).y; }
    static std::int32_t SettingControlUserCoinAnchor() {
        return SettingControl(MatchControl::UserCoin).anchor;
    }
    static std::int32_t SettingControlUserCoinX() { return SettingControl(MatchControl::UserCoin).x; }
    static std::int32_t SettingControlUserCoinY() { return SettingControl(MatchControl::UserCoin).y; }

    // Cloud database, user records and the server clock. Defined in
    // cloud/GameMasterCloud.cpp: they forward to the registered CloudClient service
    // (without one they log an error; reads then hand nothing to their callback).
    using CloudAnswerCallback = std::function<void(const std::optional<std::string>&)>;
    static void GetHttpRequest(std::string url, CloudAnswerCallback callback);
    static void PostHttpRequest(std::string url, std::string data, CloudAnswerCallback callback);
    static void PutHttpRequest(std::string url, std::string data, CloudAnswerCallback callback);
    static void UpdateCurrServerTime();
    static void GetCurrTimeFromServer();
    static std::int64_t GetCurrServerTime();
    static void CheckUserExist(std::string uuid, std::function<void(UserCheckResult)> onAnswered);
    // Gives up every user check still on its way: their answers are dropped.
    static void DropPendingUserChecks();
    static void InitUserData(std::function<void(UserCreationResult)> onDone);
    static void CreateNewUserData(std::string userId, std::function<void(UserCreationResult)> onDone);
    static void UpdateUserData(const std::string& userId, const nlohmann::ordered_json& data);
    static void UpdateLastLogin(const std::string& userId);
    static void GetUserInfoFromDB(
        const std::string& userId,
        std::function<void(const std::optional<nlohmann::ordered_json>& record, const std::string& userId)>
            callback);
    static void CheckBlockUser();
    static void CallCheckBlockUser();
    static void InitFB();
    static void GetUserInfoFromFB();
    static void StoreFbId(const std::string& fbId, const std::string& userId);
    static void StoreGameCenterId(const std::string& gameCenterId, const std::string& userId);
    // Writes the device's push token into the user record; nothing while no user id is known.
    static void SavePushTokenToServer(const std::string& token);
    static void GetListUserIdByFbId(
        const std::string& fbId, std::function<void(const std::optional<nlohmann::ordered_json>&)> callback);
    static void GetListUserIdByGameCenterId(
        const std::string& gameCenterId,
        std::function<void(const std::optional<nlohmann::ordered_json>&)> callback);
    // `onDone(isDeleted)`: true only when every cloud record of the account is gone.
    static void DeleteAccount(std::function<void(bool isDeleted)> onDone);

    // Friends, requests, messages and pushes (cloud/FriendRecords, FriendMessages and
    // PushRelayClient). Lists hand a JSON object, or nothing on any failure; the
    // friend, request and requested lists hand an empty object when they hold no entry.
    using CloudObjectAnswer = std::function<void(const std::optional<nlohmann::ordered_json>&)>;
    // `onDone(isStored)` once the request (or the friendship both ways) is written, or failed.
    static void SendFriendRequest(const std::string& friendId, std::function<void(bool)> onDone = {});
    static void AcceptFriendRequest(const std::string& friendId, std::function<void(bool)> onDone = {});
    static void RejectFriendRequest(const std::string& friendId);
    static void RemoveFriend(const std::string& friendId);
    static void GetListFriend(CloudObjectAnswer callback);
    static void GetListFriendRequest(CloudObjectAnswer callback);
    static void GetListFriendRequested(CloudObjectAnswer callback);
    static void FindUserByIdFromDB(const std::string& userId, CloudObjectAnswer callback);
    static void FindUserByNameFromDB(const std::string& userName, CloudObjectAnswer callback);
    static void GetTopUsers(CloudObjectAnswer callback);
    // `callback(key)` with the stored message's key, or nothing when it was not stored.
    static void SendAskToPlay(const std::string& friendId, int type, std::int64_t time, const std::string& room,
                              const std::string& map, const std::string& msg, int mode,
                              std::function<void(const std::optional<std::string>&)> callback);
    static void GetListFriendMessage(CloudObjectAnswer callback);
    static void RemoveOneMessage(const std::string& playerId, const std::string& msgId);
    static void ClearAllMessage(const std::string& playerId);
    static void SetMsgNumber(const std::string& userId, std::int32_t num);
    // Message times: now in whole seconds from year 1, UTC.
    static std::int64_t MessageTimeNow();
    // The relay finds the receiver's token itself, so pushes name the receiver's user id.
    static void SendPushNotificeToFriend(const std::string& receiverId, const std::string& friendId,
                                         const std::string& msgId, int type, int mode, const std::string& map,
                                         const std::string& room, std::int64_t time);
    static void SendPushNotificeFriendRequest(const std::string& receiverId, const std::string& friendId,
                                              int type, std::int64_t time);
    static void SendPushNotificeAcceptFriendRequest(const std::string& receiverId, const std::string& friendId,
                                                    int type, std::int64_t time);
    // Asks the relay for a push token once per build (kept as "push_token" with the
    // build's flag), then keeps this device's notification stream open for the run.
    // Each push is shown as a local notification and handed to the push listener.
    static void StartPushNotifications();
    static void SetPushListener(std::function<void(const nlohmann::ordered_json& payload)> listener);
    // Sees every push after the listener, with its text as it arrived (a scripted bot's log).
    static void SetPushWatcher(std::function<void(const std::string& payload)> watcher);
    // True while this device's notification stream is open.
    static bool IsPushStreamOpen();

    // Catalogue, inventory, progression, remote values and interstitial ads. Defined
    // in session/GameMasterInventory.cpp: they forward to Inventory, Progression,
    // FirebaseRemoteConfig (its staticInstance) and InterstitialAds.
    static void LoadItemInfo();
    static Item GetItemInfo(std::int32_t id, std::int32_t level);
    static bool CheckItemExistedInDb(std::int32_t id);
    static const ItemCatalogue& ListItemInfo();
    static void LoadListUserItem();
    static void SaveListUserItem();
    static void CallSaveListUserItem();
    static void AddItemToListUserItem(std::int32_t itemId, std::int32_t itemNum);
    static void AddItemToListUserItemNotSave(std::int32_t itemId, std::int32_t itemNum);
    static void UpgradeLevelItem(std::int32_t itemId, std::int32_t level);
    static bool CheckItemHave(std::int32_t itemId);
    static std::int32_t CheckItemLevel(std::int32_t itemId);
    static std::int32_t FindBestRifle();
    static const IdMap& ListItemUser();
    static void LoadListItemUnlockByAds();
    static void IncreaseUnlockByAds(std::int32_t itemId);
    static std::int32_t GetCountUnlockByAds(std::int32_t itemId);
    static void LoadListItemFreeTrial();
    static void SetTimeItemFreeTrial(std::int32_t itemId, std::int64_t timeAt);
    static std::int64_t GetTimeItemFreeTrial(std::int32_t itemId);
    static void LoadListItemFreeTrialUnlock();
    static void SetItemFreeTrialUnlock(std::int32_t itemId);
    static std::int32_t GetItemFreeTrialUnlock(std::int32_t itemId);
    static void RemoveItemFreeTrialUnlock(std::int32_t itemId);
    // Coins and item in one store batch (see Inventory).
    static PurchaseResult BuyItem(std::int32_t itemId);
    static PurchaseResult UpgradeItem(std::int32_t itemId);
    static bool IsFreeTrialAvailable(std::int32_t itemId, std::int64_t todayStart);
    static bool StartFreeTrial(std::int32_t itemId, std::int64_t todayStart);
    // A match ended or was left: a trial rifle in the slot gives way to the best owned one.
    static void EndFreeTrialOfRifleInUse();
    // One level-up when the experience allows it; true when a level was gained.
    static bool CheckLevelUp();
    // The record of a level from the hub's level ladder (defaults without one).
    static LevelInfo GetLevelInfo(std::int32_t level);
    static void SetLeaderboardIds(LeaderboardIds ids);
    static void UpdateBestScore(std::int32_t newScore);
    static void UpdateTopLevel(std::int32_t newLevel);
    static void ShowLeaderBoard();
    static std::int32_t GetRemoteConfigBonusKill();
    static std::int32_t GetRemoteConfigBonusHeadshot();
    static std::int32_t GetRemoteConfigForceUpdateVersion();
    static std::int32_t GetRemoteConfigNoticeUpdateVersion();
    static std::int32_t GetTimeOfBattle();
    static std::int32_t GetEnableSendLocalPush();
    static std::int32_t GetRemoteConfigGetShowFullAdsAfterCount();
    static void RefreshRemoteConfig();
    // Start-up: initialises the registered ads service with the hub as listener.
    static void InitializeAds(const std::string& gameId);
    static void LoadInterstitialAd();
    static void ShowInterstitialAd();
    // One ad occasion of a match (pacing by "show_full_ads_after_count").
    static void CountAdOccasion();
    // The screen that shows rewarded videos hears the ads outcomes of every placement
    // but the interstitial one; null stops it. Needs InitializeAds first.
    static void SetRewardedAdsListener(AdsListener* listener);
    // The banner placement (`adBannerUnitId`) on the home screens, shown until hidden.
    static constexpr std::string_view adBannerUnitId = "Android_Banner";
    static void ShowBanner();
    static void HideBanner();

    // Start-up and hand-over helpers. Defined in session/GameMasterStartUp.cpp: the
    // home menu's leaderboard sign-in, the reload after an account recovery, the
    // start-up scene's click sound and one analytics event without parameters.
    static void LogInToGameCenterInHome();
    static void ReloadAllUserData();
    static void PlaySoundClick();
    static void LogEventAction(std::string_view name);

private:
    static ControlLayout DefaultControlLayout();
    static GameMaster* LiveHub(std::string_view operation);
    template <typename Field>
    static Field ReadField(Field GameMaster::*field, Field fallback, std::string_view name);
    template <typename Field>
    static void SetField(Field GameMaster::*field, Field value, std::string_view name);
    static void WriteInt(std::int32_t GameMaster::*field, const IntPreference& preference,
                         std::int32_t value);
    static void WriteText(std::string GameMaster::*field, const TextPreference& preference,
                          std::string_view value);
    static void WriteTime(std::int64_t GameMaster::*field, const TimePreference& preference,
                          std::int64_t value);
    static void WriteIdMap(IdMap GameMaster::*field, const TextPreference& preference, IdMap value);
    static const IdMap& ReadIdMap(IdMap GameMaster::*field, std::string_view name);

    std::int32_t ReadInt(const IntPreference& preference) const;
    std::string ReadText(const TextPreference& preference) const;
    std::int64_t ReadTime(const TimePreference& preference) const;

    CheckedPrefs prefs;
    std::string deviceId;
    LocalClock localClock;
    std::mt19937 random;
    const LevelInfoTable* levelTable;

    std::string userId, uuid, userName, fbId, fbName, fbAvatar;
    std::int32_t userIsBlocked = kUserIsBlocked.defaultValue;

    std::int32_t userLevel = kUserLevel.defaultValue;
    std::int32_t userExp = kUserExp.defaultValue;
    std::int32_t userCoin = kUserCoin.defaultValue;
    std::int32_t userScore = kUserScore.defaultValue;
    std::int32_t teamDrovikWinCount = kTeamDrovikWinCount.defaultValue;
    std::int32_t deathMatchWinCount = kDeathMatchWinCount.defaultValue;
    std::int32_t friendDrovikWinCount = kFriendDrovikWinCount.defaultValue;
    std::int32_t matchCounter = kMatchCounter.defaultValue;

    std::int32_t itemIdRifleInUser = kItemIdRifleInUse.defaultValue;
    std::int32_t itemIdShortGunInUser = kItemIdShortGunInUse.defaultValue;
    std::int32_t itemIdMeleeInUser = kItemIdMeleeInUse.defaultValue;
    std::int32_t itemIdSniperInUser = kItemIdSniperInUse.defaultValue;
    std::int32_t itemIdGrenadeInUser = kItemIdGrenadeInUse.defaultValue;
    std::int32_t itemIdRestoreInUser = kItemIdRestoreInUse.defaultValue;
    std::int32_t itemIdPolicerInUser = kItemIdPolicerInUse.defaultValue;
    std::int32_t itemIdGangterInUser = kItemIdGangterInUse.defaultValue;
    std::int32_t freeTrialGunId = kFreeTrialGunId.defaultValue;
    std::int32_t freeGunTrialCountdown = kFreeTrialGunCountdown.defaultValue;

    std::int32_t firstDailyReward = kFirstDailyReward.defaultValue;
    std::int32_t rewardDay1 = 0, rewardDay2 = 0, rewardDay3 = 0, rewardDay4 = 0, rewardDay5 = 0,
                 rewardDay6 = 0, rewardDay7 = 0;
    std::int64_t lastTimeCheckDailyReward = 0;
    IdMap listDailyMissionState, listDailyMissionValue, listDailyMissionTarget;
    std::int32_t dailyMissionActivityPoint = kDailyMissionActivityPoint.defaultValue;
    std::int32_t currDailyMissionState = kCurrDailyMissionState.defaultValue;
    std::int64_t lastTimeCreateDailyMission = 0;

    std::int64_t startTimePlayGame = 0, lastTimeUpdateToDb = 0;
    std::int64_t firstTimeInstallApp = 0, deltaTimeWithServer = 0, currServerTime = 0, lastTimeCallServer = 0;

    std::int32_t settingSoundBackground = kSettingSoundBackground.defaultValue;
    std::int32_t settingSoundEffect = kSettingSoundEffect.defaultValue;
    std::int32_t settingSensitivity = kSettingSensitivity.defaultValue;
    std::int32_t settingQuality = kSettingQuality.defaultValue;
    std::int32_t settingBloodEffect = kSettingBloodEffect.defaultValue;
    std::int32_t settingLanguage = kSettingLanguage.defaultValue;
    std::int32_t settingAutoShot = kSettingAutoShot.defaultValue;
    std::int32_t settingShadow = kSettingShadow.defaultValue;

    std::int32_t showAdsCounter = kShowAdsCounter.defaultValue;
    std::int32_t haveShowReviewRate = kHaveShowReviewRate.defaultValue;
    std::int32_t numberCheckReviewRate = kNumberCheckReviewRate.defaultValue;
    std::int32_t preMapSelected = kPreMapSelected.defaultValue;
    std::int32_t getBonusRated = kGetBonusRated.defaultValue;
    std::int32_t getBonusLoginFb = kGetBonusLoginFb.defaultValue;
    std::int32_t getBonusShareFb = kGetBonusShareFb.defaultValue;

    std::string mapId, roomKey;
    std::int32_t battleMode = 0, friendDrovikMode = 0, currMissionid = 0, itemIdRifleInUserTmp = 0;
    bool isFirstRun = true, isShowUpdateVersion = false, adRewardIsLoaded = false, loggedToGameCenter = false;
    LevelInfo currLevelInfo;
    ControlLayout controlLayout = DefaultControlLayout();

    ItemCatalogue listItemInfo;
    Inventory inventory{prefs, listItemInfo, static_cast<std::uint32_t>(random())};
    LeaderboardIds leaderboardIds;
    std::unique_ptr<InterstitialAds> interstitialAds;
};

}  // namespace sf
