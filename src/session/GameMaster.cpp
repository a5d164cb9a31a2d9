/*
 * Owns the player's profile and settings in memory and fills them from the preference store.
 * Callers use static methods that look up the one live hub and do nothing when there is none. Each
 * load method reads its own group of keys, with a default for those not stored, and some fill gaps
 * by making a value and storing it. Settings have to be loaded before the language is chosen, and
 * user data before a mission set is drawn, because those steps use the loaded language id and
 * level.
 */
#include "session/GameMaster.h"

#include <utility>

#include "base/Log.h"
#include "platform/graphics/GraphicsSettings.h"
#include "session/LevelInfoTable.h"
#include "session/Localize.h"
#include "session/SystemLanguage.h"

namespace sf {

// Members are initialised in the order the class declares them, not the order written here. prefs
// reads services.deviceId, which deviceId then moves from, so prefs has to stay declared before
// it. The hub's own generator is seeded one above the seed given to prefs, so the two do not start
// from the same number. A missing clock falls back to the system's local time.
GameMaster::GameMaster(PreferenceStore& store, GameMasterServices services)
    : prefs(store, services.deviceId, std::move(services.secrets), services.randomSeed),
      deviceId(std::move(services.deviceId)),
      localClock(services.localClock ? std::move(services.localClock) : LocalClock(CurrentLocalTimeValue)),
      random(services.randomSeed + 1),
      levelTable(services.levelTable) {
    if (staticScript != nullptr) LogWarning("GameMaster: a second hub replaces the live one");
    // The newest hub wins, so from here on the static methods work on this one and no longer on
    // the earlier hub.
    staticScript = this;
}

GameMaster::~GameMaster() {
    // A hub that was replaced earlier must not clear the pointer to its successor when it is
    // destroyed.
    if (staticScript == this) staticScript = nullptr;
}

CheckedPrefs* GameMaster::Prefs() {
    GameMaster* hub = LiveHub("Prefs");
    // The pointer belongs to the hub and dangles once the hub is destroyed, so callers should not
    // keep it. They must also expect null.
    return hub != nullptr ? &hub->prefs : nullptr;
}

std::int32_t GameMaster::ReadInt(const IntPreference& preference) const {
    return prefs.GetInt(preference.key, preference.defaultValue);
}

std::string GameMaster::ReadText(const TextPreference& preference) const {
    return prefs.GetString(preference.key, preference.defaultValue);
}

// Times are stored as decimal text. A missing key reads as "0" and gives 0 quietly, while text
// that does not parse is logged and also gives 0, so callers cannot tell the two apart by the
// result.
std::int64_t GameMaster::ReadTime(const TimePreference& preference) const {
    const std::string text = prefs.GetString(preference.key, "0");
    if (const std::optional<std::int64_t> seconds = ParseTimeValue(text)) return *seconds;
    LogError("GameMaster: stored time \"" + std::string(preference.key) +
             "\" is not a decimal number; using 0");
    return 0;
}

// Reads straight into the fields for the most part, without writing back what was just loaded. It
// ends with the two steps that depend on loaded values or complete the settings: applying the
// graphics and reading the control layout.
void GameMaster::LoadSettingParams() {
    GameMaster* hub = LiveHub("LoadSettingParams");
    if (hub == nullptr) return;
    hub->showAdsCounter = hub->ReadInt(kShowAdsCounter);
    hub->settingSoundBackground = hub->ReadInt(kSettingSoundBackground);
    hub->settingSoundEffect = hub->ReadInt(kSettingSoundEffect);
    hub->settingSensitivity = hub->ReadInt(kSettingSensitivity);
    hub->settingQuality = hub->ReadInt(kSettingQuality);
    hub->settingBloodEffect = hub->ReadInt(kSettingBloodEffect);
    hub->settingLanguage = hub->ReadInt(kSettingLanguage);
    hub->getBonusRated = hub->ReadInt(kGetBonusRated);
    hub->getBonusLoginFb = hub->ReadInt(kGetBonusLoginFb);
    SetGetBonusShareFb(hub->ReadInt(kGetBonusShareFb));
    hub->userIsBlocked = hub->ReadInt(kUserIsBlocked);
    // The daily mission day check adds this offset to the server time loaded next, so both need to
    // be in place before that check runs.
    hub->deltaTimeWithServer = hub->ReadTime(kDeltaTimeWithServer);
    hub->currServerTime = hub->ReadTime(kCurrServerTime);
    hub->firstTimeInstallApp = hub->ReadTime(kFirstTimeInstallApp);
    hub->lastTimeCallServer = hub->ReadTime(kLastTimeCallServer);
    hub->lastTimeCheckDailyReward = hub->ReadTime(kLastTimeCheckDailyReward);
    hub->lastTimeUpdateToDb = hub->ReadTime(kLastTimeUpdateToDb);
    hub->dailyMissionActivityPoint = hub->ReadInt(kDailyMissionActivityPoint);
    hub->currDailyMissionState = hub->ReadInt(kCurrDailyMissionState);
    hub->lastTimeCreateDailyMission = hub->ReadTime(kLastTimeCreateDailyMission);
    hub->freeTrialGunId = hub->ReadInt(kFreeTrialGunId);
    hub->freeGunTrialCountdown = hub->ReadInt(kFreeTrialGunCountdown);
    hub->startTimePlayGame = hub->ReadTime(kStartTimePlayGame);
    // Zero means no start time was stored, or that it could not be read, so the local clock's
    // present time is taken as the start. A start time already stored is kept.
    if (hub->startTimePlayGame == 0) SetStartTimePlayGame(hub->localClock());
    hub->settingAutoShot = hub->ReadInt(kSettingAutoShot);
    hub->settingShadow = hub->ReadInt(kSettingShadow);
    // Quality and shadow are applied together, so this has to wait until both have been read.
    ApplyGraphicsSettings(hub->settingQuality, hub->settingShadow);
    LoadCustomSettingControl();
}

void GameMaster::LoadCustomSettingControl() {
    GameMaster* hub = LiveHub("LoadCustomSettingControl");
    if (hub == nullptr) return;
    for (std::size_t i = 0; i < kMatchControlCount; ++i) {
        const ControlLayoutPreference& control = kControlLayout[i];
        // Each control has three keys made of the shared prefix, its own part and "_anchor", "_x"
        // or "_y". Each has its own default, so a layout stored in part is completed from the
        // built-in one.
        const std::string key = std::string(kSettingControlPrefix) + std::string(control.keyPart);
        hub->controlLayout[i] = {hub->prefs.GetInt(key + "_anchor", control.anchor),
                                 hub->prefs.GetInt(key + "_x", control.x),
                                 hub->prefs.GetInt(key + "_y", control.y)};
    }
}

void GameMaster::LoadUserData() {
    GameMaster* hub = LiveHub("LoadUserData");
    if (hub == nullptr) return;
    hub->userId = hub->ReadText(kUserId);
    hub->uuid = hub->ReadText(kUserUuid);
    // The device id becomes the player's id once and is stored, so later starts read the stored id
    // even if the device reports another one.
    if (hub->uuid.empty()) {
        hub->uuid = hub->deviceId;
        hub->prefs.SetString(kUserUuid.key, hub->uuid);
    }
    hub->fbId = hub->ReadText(kFbId);
    hub->fbName = hub->ReadText(kFbName);
    hub->fbAvatar = hub->ReadText(kFbAvatar);
    hub->userName = hub->ReadText(kUserName);
    // A player without a name gets one from "Player 1000" to "Player 9999", stored so that it
    // stays the same on the next start. The draw advances the generator that also picks the daily
    // missions, so with a fixed seed a start that makes a name gives a different set from one that
    // does not.
    if (hub->userName.empty()) {
        hub->userName =
            "Player " + std::to_string(std::uniform_int_distribution<int>(1000, 9999)(hub->random));
        hub->prefs.SetString(kUserName.key, hub->userName);
    }
    hub->userLevel = hub->ReadInt(kUserLevel);
    hub->userExp = hub->ReadInt(kUserExp);
    hub->userCoin = hub->ReadInt(kUserCoin);
    hub->userScore = hub->ReadInt(kUserScore);
    hub->teamDrovikWinCount = hub->ReadInt(kTeamDrovikWinCount);
    hub->deathMatchWinCount = hub->ReadInt(kDeathMatchWinCount);
    hub->friendDrovikWinCount = hub->ReadInt(kFriendDrovikWinCount);
    // The lookup needs userLevel, which is why the level is read above.
    if (hub->levelTable != nullptr) {
        hub->currLevelInfo = hub->levelTable->GetLevelInfo(hub->userLevel);
    } else {
        LogError("GameMaster.LoadUserData: no level table; the current level has no record");
        // The record is reset first so that nothing of an earlier level remains. It carries just
        // the level number, and the other fields keep the defaults of LevelInfo, including the
        // MultiExp that mission rewards are scaled by.
        hub->currLevelInfo = LevelInfo{};
        hub->currLevelInfo.Level = hub->userLevel;
    }
    hub->itemIdRifleInUser = hub->ReadInt(kItemIdRifleInUse);
    hub->itemIdShortGunInUser = hub->ReadInt(kItemIdShortGunInUse);
    hub->itemIdMeleeInUser = hub->ReadInt(kItemIdMeleeInUse);
    hub->itemIdSniperInUser = hub->ReadInt(kItemIdSniperInUse);
    hub->itemIdGrenadeInUser = hub->ReadInt(kItemIdGrenadeInUse);
    hub->itemIdRestoreInUser = hub->ReadInt(kItemIdRestoreInUse);
    hub->itemIdPolicerInUser = hub->ReadInt(kItemIdPolicerInUse);
    hub->itemIdGangterInUser = hub->ReadInt(kItemIdGangterInUse);
    // The temporary rifle is not read from the store; each load clears it.
    hub->itemIdRifleInUserTmp = 0;
    hub->haveShowReviewRate = hub->ReadInt(kHaveShowReviewRate);
    hub->numberCheckReviewRate = hub->ReadInt(kNumberCheckReviewRate);
    hub->preMapSelected = hub->ReadInt(kPreMapSelected);
    hub->firstDailyReward = hub->ReadInt(kFirstDailyReward);
    // Member pointers let one loop fill seven separate fields. The order has to match kRewardDays:
    // index 0 is rewardDay1 and index 6 is rewardDay7, so swapping two entries would mix up the
    // days.
    std::int32_t GameMaster::*const rewardDays[7] = {
        &GameMaster::rewardDay1, &GameMaster::rewardDay2, &GameMaster::rewardDay3, &GameMaster::rewardDay4,
        &GameMaster::rewardDay5, &GameMaster::rewardDay6, &GameMaster::rewardDay7};
    for (int day = 0; day < 7; ++day) hub->*rewardDays[day] = hub->ReadInt(kRewardDays[day]);
    hub->matchCounter = hub->ReadInt(kMatchCounter);
}

void GameMaster::LoadListDailyMission() {
    GameMaster* hub = LiveHub("LoadListDailyMission");
    if (hub == nullptr) return;
    hub->listDailyMissionState = IdMap::Parse(hub->ReadText(kListDailyMissionState));
    hub->listDailyMissionValue = IdMap::Parse(hub->ReadText(kListDailyMissionValue));
    hub->listDailyMissionTarget = IdMap::Parse(hub->ReadText(kListDailyMissionTarget));
}

void GameMaster::ChooseAndLoadLanguage(std::string_view systemLanguage) {
    if (LiveHub("ChooseAndLoadLanguage") == nullptr) return;
    Log("Setting language with index = " + std::to_string(SettingLanguage()));
    // Language ids run from 1 to 12. A stored 0 or 13 is replaced by the id for the system's
    // language, while a stored 5 is kept whatever the system uses.
    if (SettingLanguage() < 1 || SettingLanguage() > 12) {
        SetSettingLanguage(LanguageIdForSystemLanguage(systemLanguage));
    }
    // The setting is read again because the lines above may just have changed it. A returned text
    // is the reason for a failure and an empty optional means success; a failure is logged and no
    // other language is tried.
    if (const std::optional<std::string> failure = Localize::loadLanguage(SettingLanguage())) {
        Log("Can not setting language! " + *failure);
    }
}

}  // namespace sf
