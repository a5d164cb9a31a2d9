// The hub of the home scene: on start it fills the profile strip, shows the
// character with the rifle in use and runs the daily checks in their fixed order
// (naming, version notice, level-up, the once-a-day cloud sync, recovery ids,
// push token, reminders, rewarded video load, sound, block check, seven-day
// reward or mission board, daily missions, trial end, server time, leaderboard
// sign-in, rate prompt). It switches the pages, pays rewarded videos by kind and
// owns the coin operations with their flying coins. It builds the daily mission
// board (with its wheel) and the seven-day reward panel, hands itself to them as
// their home, and schedules the reminders. All profile values go through
// GameMaster. One instance per home scene load, reachable as `staticScript`.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "effects/MoveCoin.h"
#include "home/CoinFlight.h"
#include "home/HomeHooks.h"
#include "home/PlayerAtHome.h"
#include "platform/ads/Ads.h"
#include "platform/engine/Component.h"
#include "session/DailyMissionHome.h"
#include "session/TimeValue.h"

namespace sf {

class DailyMissionController;
class DailyRewardController;
class DailyRewardSpin;
class GameObject;
class HomeArmoryUI;
class ReminderNotifications;

// The daily panels' object files.
inline constexpr const char* kDailyMissionBoardPath = "UI/Daily/DailyMission";
inline constexpr const char* kDailyRewardPanelPath = "UI/Daily/DailyReward";

struct HomeSettings {
    LocalClock localClock = CurrentLocalTimeValue;
    // The wall clock the reminders are timed on.
    std::function<std::chrono::system_clock::time_point()> wallClock = std::chrono::system_clock::now;
    std::uint32_t randomSeed = std::random_device{}();
    HomeHooks hooks;
};

class HomeController : public Component, public AdsListener, public DailyMissionHome {
public:
    static inline HomeController* staticScript = nullptr;
    static constexpr std::int32_t kRewardVideoCoins = 15;
    static constexpr int kMaximumRewardLoadRetries = 3;
    static constexpr std::int32_t kHighestLevelForLevelUp = 108;

    explicit HomeController(HomeSettings settings = {});
    ~HomeController() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Coin operations (Part of every page that pays coins).
    void UpdateUserCoinEffect(std::int32_t addCoin);
    void UpdateUserCoinEffect2(std::int32_t addCoin) override;
    void UpdateUserCoinEffect3(std::int32_t coinNumber) override;
    void IncreaseUserCoinEff(std::int32_t coin);
    void ShowCoinMoveAnimtion(std::int32_t coinNumber, int type);
    void ShowCoinFlyUpEff(std::int32_t number);
    // Live coin sprites and the coins still waiting to be drawn (one per frame).
    std::size_t flyingCoinCount() const;
    std::size_t pendingCoinCount() const { return pendingCoins.size(); }

    // Profile strip.
    void UpdateUserInfoData() override;
    void UpdateUserCoinLabel();
    void UpdatePlayerAvatar();
    void UpdateMissionButtonState() override;
    void EquiptFreeTrialGun(std::int32_t gunId) override;
    void LoadPlayerAtHome(std::int32_t id);
    const CharacterPreview& preview() const { return characterPreview; }

    // Pages.
    void ShowBattleUI();
    void HideBattleUI();
    void ShowArmoryUI();
    void HideArmoryUI();
    void ShowSettingUI();
    void HideSettingUI();
    void ShowProfileUI();
    void HideProfileUI();
    void ShowSNSUI();
    void HideSNSUI();
    void ShowFriendUI();
    void HideFriendUI();
    void ShowTreasuryUI();
    void HideTreasuryUI();
    void OnClickOpenShopFromArmory();
    void ShowLeaderBoard();
    void ShowRankingUI();
    void OnClickStartZombie();
    void ShowBattleMissionMode();
    void CallShowHomeUI();
    void ShowBattleUIFromMessage();
    // A push that arrived while the home runs: invitations fill the notice panel, and
    // the friends page's shown list is read again when the push concerns it.
    void HandlePush(const nlohmann::ordered_json& payload);
    void OnClickShowDailyMission();
    void HideDailyMission();
    void HideLevelUpUI();
    void OnClickSaveNewName();
    void OnClickUpdateVersion();
    void OnClickLater();
    void OnClickRateAppInDialog();
    void OnClickLateRateApp();
    void OnClickNeverRateApp();
    void OnClickCloseFreeTrialGunEnd();
    void OnClickCloseReloadRewardAds();
    void OnClickHidePanelNotEnoughCoin();
    void ShowPanelRecoverOK();
    void HidePanelRecoverOK();

    // Shortcuts.
    void AutoGotoMission(std::int32_t missionId) override;
    void OnClickQuickBattleMap(const std::string& mapId);

    // Rewarded videos.
    void OnClickWatchAdsOnShop();
    void OnClickWatchAdsOnArmory();
    void OnClickWatchAdsOnHome();
    void OnClickWatchAdsForFsOnBattle();
    void CallShowRewardAds(std::int32_t kind) override;
    void OnAdLoaded(const std::string& placement) override;
    void OnAdFailedToLoad(const std::string& placement, const std::string& message) override;
    void OnShowComplete(const std::string& placement, AdShowCompletion completion) override;
    void OnShowFailure(const std::string& placement, const std::string& message) override;

    // Checks of the load, also run on their own by tests and pages.
    void CheckNameAtLoad();
    void CheckVersionNotice();
    // One level-up step when the experience allows; true when the panel opened.
    bool CheckLevelUp();
    void CheckCloudSyncOncePerDay();
    void UpdateUserDataToDB();
    void CallCheckShowDailyRewardDelay();
    void OpenFirstDailyReward();
    void CheckDailyReward();
    bool CheckCreateNewDailyMission();
    void CheckFreeTrialGunEnd();
    void CheckRatePrompt();

    // Sounds.
    void MuteBGSound() override;
    void UnMuteBGSound() override;
    void StopBackgroundSound();
    void PauseBackgroundSound();
    void UnPauseBackgroundSound();
    void StopHomeBackground();
    void PlaySoundUpgradeItem() override;
    void ResetMatchWidthOrHeight();

    void HideNewMsgIcon();
    void ShowNewMsgIcon();
    std::int32_t GetNewMsgNumber() const { return newMsgNumber; }
    void SetNewMsgNumber(std::int32_t n) { newMsgNumber = n; }

    // The daily panels this load built (null when their files are missing).
    DailyMissionController* dailyMissionBoard() const { return missionBoard; }
    DailyRewardController* dailyRewardPanel() const { return rewardPanel; }
    DailyRewardSpin* dailyRewardWheel() const { return wheel; }

    int OpenZombieMode() const { return openZombieMode; }
    void SetOpenZombieMode(int value) { openZombieMode = value; }

    // State of one load.
    std::int32_t currCharacterId() const { return characterPreview.currCharacterId; }
    std::int32_t newMsgNumber = 0;
    bool isOpenLevelUp = false;
    bool isShowDailyReward = false;
    int typeWatchRewardAds = 0;
    int tryLoadAdRewardTime = 0;
    std::int32_t bonusCoinLevelUp = 0;
    int openZombieMode = 0;
    std::string adRewardUnitId = "Android_Rewarded";
    std::string storePageAddress = "https://play.google.com/store/apps/details?id=com.squadfall.game";

    // The server date's start in seconds (CurrServerTime + DeltaTimeWithServer).
    static std::int64_t ServerDayStart();
    static std::int64_t DayStart(std::int64_t seconds) { return seconds - seconds % 86400; }

private:
    GameObject* Find(std::string_view name) const;
    void SetActive(std::string_view name, bool isActive) const;
    bool IsActive(std::string_view name) const;
    void SetText(std::string_view name, std::string text) const;
    void WireButtons();
    void ShowPage(std::string_view page, std::string_view event, bool hidesPreview);
    void HidePage(std::string_view page, bool showsPreview);
    void FitScreen();
    void LoadRewardedVideo();
    void PayReward(int kind);
    void DrawPendingCoin();
    void PulseCoinIcon(std::string_view iconName);
    void PlayBackground(bool isPlaying);
    void OpenMissionBoard();
    void CreateDailyPanels();
    void ShowDailyReward(std::int32_t day);
    void Update() override;

    HomeSettings settings;
    std::mt19937 random;
    CharacterPreview characterPreview;
    struct PendingCoin {
        Vector2 start, end, velocity;
        std::int32_t value = 1;
        float timeToMove = 2;
        bool toCounter = true;
    };
    std::vector<PendingCoin> pendingCoins;
    std::size_t nextPendingCoin = 0;
    std::vector<ObjectRef<GameObject>> liveCoins;
    bool isRewardListener = false;
    bool isMissionBoardOpen = false;
    DailyMissionController* missionBoard = nullptr;
    DailyRewardController* rewardPanel = nullptr;
    DailyRewardSpin* wheel = nullptr;
    std::unique_ptr<ReminderNotifications> reminders;
};

}  // namespace sf
