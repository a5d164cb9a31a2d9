// The hub's property accessors: reads come from memory, persisted setters write
// through to the checked store (see GameMaster.h).
#include <utility>

#include "base/Log.h"
#include "platform/graphics/GraphicsSettings.h"
#include "session/GameMaster.h"

namespace sf {

// Gives the current hub, or null after logging which operation wanted it. The callers must test
// the result, since the message does not stop them. ReadField with the name UserCoin, for example,
// logs that GameMaster.UserCoin was used while no hub exists and then returns its fallback.
GameMaster* GameMaster::LiveHub(std::string_view operation) {
    if (staticScript == nullptr) {
        LogError("GameMaster." + std::string(operation) + " used while no hub exists");
    }
    return staticScript;
}

// One body serves the getters: the member pointer says which field, and the value comes back as a
// copy. Field is deduced from both field and fallback, so the two types have to match exactly;
// that is why callers write std::int64_t{0} or wrap a text default in std::string. The fallback is
// built before the call even when a hub exists, and is used only when none does.
template <typename Field>
Field GameMaster::ReadField(Field GameMaster::*field, Field fallback, std::string_view name) {
    const GameMaster* hub = LiveHub(name);
    return hub != nullptr ? hub->*field : fallback;
}

// Changes the field in memory and touches no store, so this call does not persist the value.
// Properties that must reach the store go through WriteInt, WriteText, WriteTime or WriteIdMap
// instead. Without a hub the value is dropped.
template <typename Field>
void GameMaster::SetField(Field GameMaster::*field, Field value, std::string_view name) {
    if (GameMaster* hub = LiveHub(name)) hub->*field = std::move(value);
}

// Unlike ReadField this returns a reference, so no map is copied on a read. The reference is to
// the hub's own field: a later WriteIdMap changes what it shows, and it must not be kept beyond
// the hub's life. With no hub it refers to one shared empty map.
const IdMap& GameMaster::ReadIdMap(IdMap GameMaster::*field, std::string_view name) {
    static const IdMap empty;
    const GameMaster* hub = LiveHub(name);
    return hub != nullptr ? hub->*field : empty;
}

// Sets the field and then the store, so the getter, which reads memory only, sees the new value at
// once. The value is not checked or clamped here; a setter that needs a limit has to test before
// calling, as SetUserLevel does. A missing hub is logged under the preference key, where the
// getters log the property name, and nothing is stored.
void GameMaster::WriteInt(std::int32_t GameMaster::*field, const IntPreference& preference,
                          std::int32_t value) {
    GameMaster* hub = LiveHub(preference.key);
    if (hub == nullptr) return;
    hub->*field = value;
    hub->prefs.SetInt(preference.key, value);
}

void GameMaster::WriteText(std::string GameMaster::*field, const TextPreference& preference,
                           std::string_view value) {
    GameMaster* hub = LiveHub(preference.key);
    if (hub == nullptr) return;
    hub->*field = std::string(value);
    hub->prefs.SetString(preference.key, value);
}

// The field keeps the 64-bit number, but the store gets text from FormatTimeValue through
// SetString, so whatever loads the key has to parse that same form. Changing the format would
// affect times already stored.
void GameMaster::WriteTime(std::int64_t GameMaster::*field, const TimePreference& preference,
                           std::int64_t value) {
    GameMaster* hub = LiveHub(preference.key);
    if (hub == nullptr) return;
    hub->*field = value;
    hub->prefs.SetString(preference.key, FormatTimeValue(value));
}

void GameMaster::WriteIdMap(IdMap GameMaster::*field, const TextPreference& preference, IdMap value) {
    GameMaster* hub = LiveHub(preference.key);
    if (hub == nullptr) return;
    hub->*field = std::move(value);
    // The text is made from the field, not from value, because the move just before leaves value
    // in an unspecified state. ToText defines the stored form of the map.
    hub->prefs.SetString(preference.key, (hub->*field).ToText());
}

// Persisted integers.
std::int32_t GameMaster::UserIsBlocked() {
    // The fallback is the preference's own default, so a read without a hub gives that default.
    // The persisted integers below follow the same pattern. Field and preference must be paired
    // alike in the getter and the setter: a mixed-up pair would still compile, as the types are
    // the same, and would write one property under another's key.
    return ReadField(&GameMaster::userIsBlocked, kUserIsBlocked.defaultValue, "UserIsBlocked");
}
void GameMaster::SetUserIsBlocked(std::int32_t value) {
    WriteInt(&GameMaster::userIsBlocked, kUserIsBlocked, value);
}
std::int32_t GameMaster::UserExp() {
    return ReadField(&GameMaster::userExp, kUserExp.defaultValue, "UserExp");
}
void GameMaster::SetUserExp(std::int32_t value) { WriteInt(&GameMaster::userExp, kUserExp, value); }
std::int32_t GameMaster::UserCoin() {
    return ReadField(&GameMaster::userCoin, kUserCoin.defaultValue, "UserCoin");
}
// No lower bound is applied: a caller that subtracts 50 from 30 would store -20, so the balance
// has to be checked first.
void GameMaster::SetUserCoin(std::int32_t value) { WriteInt(&GameMaster::userCoin, kUserCoin, value); }
std::int32_t GameMaster::UserScore() {
    return ReadField(&GameMaster::userScore, kUserScore.defaultValue, "UserScore");
}
void GameMaster::SetUserScore(std::int32_t value) { WriteInt(&GameMaster::userScore, kUserScore, value); }
std::int32_t GameMaster::TeamDrovikWinCount() {
    return ReadField(&GameMaster::teamDrovikWinCount, kTeamDrovikWinCount.defaultValue, "TeamDrovikWinCount");
}
void GameMaster::SetTeamDrovikWinCount(std::int32_t value) {
    WriteInt(&GameMaster::teamDrovikWinCount, kTeamDrovikWinCount, value);
}
std::int32_t GameMaster::DeathMatchWinCount() {
    return ReadField(&GameMaster::deathMatchWinCount, kDeathMatchWinCount.defaultValue, "DeathMatchWinCount");
}
void GameMaster::SetDeathMatchWinCount(std::int32_t value) {
    WriteInt(&GameMaster::deathMatchWinCount, kDeathMatchWinCount, value);
}
std::int32_t GameMaster::FriendDrovikWinCount() {
    return ReadField(&GameMaster::friendDrovikWinCount, kFriendDrovikWinCount.defaultValue,
                     "FriendDrovikWinCount");
}
void GameMaster::SetFriendDrovikWinCount(std::int32_t value) {
    WriteInt(&GameMaster::friendDrovikWinCount, kFriendDrovikWinCount, value);
}
std::int32_t GameMaster::MatchCounter() {
    return ReadField(&GameMaster::matchCounter, kMatchCounter.defaultValue, "MatchCounter");
}
void GameMaster::SetMatchCounter(std::int32_t value) {
    WriteInt(&GameMaster::matchCounter, kMatchCounter, value);
}
std::int32_t GameMaster::ItemIdRifleInUser() {
    return ReadField(&GameMaster::itemIdRifleInUser, kItemIdRifleInUse.defaultValue, "ItemIdRifleInUser");
}
// Sets the persisted rifle only. itemIdRifleInUserTmp is a separate field, so code that must
// change both, such as EndFreeTrialOfRifleInUse, sets it in a step of its own.
void GameMaster::SetItemIdRifleInUser(std::int32_t value) {
    WriteInt(&GameMaster::itemIdRifleInUser, kItemIdRifleInUse, value);
}
std::int32_t GameMaster::ItemIdShortGunInUser() {
    return ReadField(&GameMaster::itemIdShortGunInUser, kItemIdShortGunInUse.defaultValue,
                     "ItemIdShortGunInUser");
}
void GameMaster::SetItemIdShortGunInUser(std::int32_t value) {
    WriteInt(&GameMaster::itemIdShortGunInUser, kItemIdShortGunInUse, value);
}
std::int32_t GameMaster::ItemIdMeleeInUser() {
    return ReadField(&GameMaster::itemIdMeleeInUser, kItemIdMeleeInUse.defaultValue, "ItemIdMeleeInUser");
}
void GameMaster::SetItemIdMeleeInUser(std::int32_t value) {
    WriteInt(&GameMaster::itemIdMeleeInUser, kItemIdMeleeInUse, value);
}
std::int32_t GameMaster::ItemIdSniperInUser() {
    return ReadField(&GameMaster::itemIdSniperInUser, kItemIdSniperInUse.defaultValue, "ItemIdSniperInUser");
}
void GameMaster::SetItemIdSniperInUser(std::int32_t value) {
    WriteInt(&GameMaster::itemIdSniperInUser, kItemIdSniperInUse, value);
}
std::int32_t GameMaster::ItemIdGrenadeInUser() {
    return ReadField(&GameMaster::itemIdGrenadeInUser, kItemIdGrenadeInUse.defaultValue,
                     "ItemIdGrenadeInUser");
}
void GameMaster::SetItemIdGrenadeInUser(std::int32_t value) {
    WriteInt(&GameMaster::itemIdGrenadeInUser, kItemIdGrenadeInUse, value);
}
std::int32_t GameMaster::ItemIdRestoreInUser() {
    return ReadField(&GameMaster::itemIdRestoreInUser, kItemIdRestoreInUse.defaultValue,
                     "ItemIdRestoreInUser");
}
void GameMaster::SetItemIdRestoreInUser(std::int32_t value) {
    WriteInt(&GameMaster::itemIdRestoreInUser, kItemIdRestoreInUse, value);
}
std::int32_t GameMaster::ItemIdPolicerInUser() {
    return ReadField(&GameMaster::itemIdPolicerInUser, kItemIdPolicerInUse.defaultValue,
                     "ItemIdPolicerInUser");
}
void GameMaster::SetItemIdPolicerInUser(std::int32_t value) {
    WriteInt(&GameMaster::itemIdPolicerInUser, kItemIdPolicerInUse, value);
}
std::int32_t GameMaster::ItemIdGangterInUser() {
    return ReadField(&GameMaster::itemIdGangterInUser, kItemIdGangterInUse.defaultValue,
                     "ItemIdGangterInUser");
}
void GameMaster::SetItemIdGangterInUser(std::int32_t value) {
    WriteInt(&GameMaster::itemIdGangterInUser, kItemIdGangterInUse, value);
}
std::int32_t GameMaster::FreeTrialGunId() {
    return ReadField(&GameMaster::freeTrialGunId, kFreeTrialGunId.defaultValue, "FreeTrialGunId");
}
// The gun and its countdown are two properties with separate writes. Setting one leaves the other
// alone, so a caller that needs both changed has to set each.
void GameMaster::SetFreeTrialGunId(std::int32_t value) {
    WriteInt(&GameMaster::freeTrialGunId, kFreeTrialGunId, value);
}
std::int32_t GameMaster::FreeGunTrialCountdown() {
    return ReadField(&GameMaster::freeGunTrialCountdown, kFreeTrialGunCountdown.defaultValue,
                     "FreeGunTrialCountdown");
}
void GameMaster::SetFreeGunTrialCountdown(std::int32_t value) {
    WriteInt(&GameMaster::freeGunTrialCountdown, kFreeTrialGunCountdown, value);
}
std::int32_t GameMaster::FirstDailyReward() {
    return ReadField(&GameMaster::firstDailyReward, kFirstDailyReward.defaultValue, "FirstDailyReward");
}
void GameMaster::SetFirstDailyReward(std::int32_t value) {
    WriteInt(&GameMaster::firstDailyReward, kFirstDailyReward, value);
}
// Days count from 1 but kRewardDays from 0, so day N uses index N - 1 in its getter and setter:
// day 1 uses kRewardDays[0] and day 7 uses kRewardDays[6]. Each day has its own field, and setting
// one does not touch the others.
std::int32_t GameMaster::RewardDay1() {
    return ReadField(&GameMaster::rewardDay1, kRewardDays[0].defaultValue, "RewardDay1");
}
void GameMaster::SetRewardDay1(std::int32_t value) {
    WriteInt(&GameMaster::rewardDay1, kRewardDays[0], value);
}
std::int32_t GameMaster::RewardDay2() {
    return ReadField(&GameMaster::rewardDay2, kRewardDays[1].defaultValue, "RewardDay2");
}
void GameMaster::SetRewardDay2(std::int32_t value) {
    WriteInt(&GameMaster::rewardDay2, kRewardDays[1], value);
}
std::int32_t GameMaster::RewardDay3() {
    return ReadField(&GameMaster::rewardDay3, kRewardDays[2].defaultValue, "RewardDay3");
}
void GameMaster::SetRewardDay3(std::int32_t value) {
    WriteInt(&GameMaster::rewardDay3, kRewardDays[2], value);
}
std::int32_t GameMaster::RewardDay4() {
    return ReadField(&GameMaster::rewardDay4, kRewardDays[3].defaultValue, "RewardDay4");
}
void GameMaster::SetRewardDay4(std::int32_t value) {
    WriteInt(&GameMaster::rewardDay4, kRewardDays[3], value);
}
std::int32_t GameMaster::RewardDay5() {
    return ReadField(&GameMaster::rewardDay5, kRewardDays[4].defaultValue, "RewardDay5");
}
void GameMaster::SetRewardDay5(std::int32_t value) {
    WriteInt(&GameMaster::rewardDay5, kRewardDays[4], value);
}
std::int32_t GameMaster::RewardDay6() {
    return ReadField(&GameMaster::rewardDay6, kRewardDays[5].defaultValue, "RewardDay6");
}
void GameMaster::SetRewardDay6(std::int32_t value) {
    WriteInt(&GameMaster::rewardDay6, kRewardDays[5], value);
}
std::int32_t GameMaster::RewardDay7() {
    return ReadField(&GameMaster::rewardDay7, kRewardDays[6].defaultValue, "RewardDay7");
}
void GameMaster::SetRewardDay7(std::int32_t value) {
    WriteInt(&GameMaster::rewardDay7, kRewardDays[6], value);
}
std::int32_t GameMaster::DailyMissionActivityPoint() {
    return ReadField(&GameMaster::dailyMissionActivityPoint, kDailyMissionActivityPoint.defaultValue,
                     "DailyMissionActivityPoint");
}
void GameMaster::SetDailyMissionActivityPoint(std::int32_t value) {
    WriteInt(&GameMaster::dailyMissionActivityPoint, kDailyMissionActivityPoint, value);
}
std::int32_t GameMaster::CurrDailyMissionState() {
    return ReadField(&GameMaster::currDailyMissionState, kCurrDailyMissionState.defaultValue,
                     "CurrDailyMissionState");
}
void GameMaster::SetCurrDailyMissionState(std::int32_t value) {
    WriteInt(&GameMaster::currDailyMissionState, kCurrDailyMissionState, value);
}
std::int32_t GameMaster::SettingSoundBackground() {
    return ReadField(&GameMaster::settingSoundBackground, kSettingSoundBackground.defaultValue,
                     "SettingSoundBackground");
}
void GameMaster::SetSettingSoundBackground(std::int32_t value) {
    WriteInt(&GameMaster::settingSoundBackground, kSettingSoundBackground, value);
}
std::int32_t GameMaster::SettingSoundEffect() {
    return ReadField(&GameMaster::settingSoundEffect, kSettingSoundEffect.defaultValue, "SettingSoundEffect");
}
void GameMaster::SetSettingSoundEffect(std::int32_t value) {
    WriteInt(&GameMaster::settingSoundEffect, kSettingSoundEffect, value);
}
std::int32_t GameMaster::SettingSensitivity() {
    return ReadField(&GameMaster::settingSensitivity, kSettingSensitivity.defaultValue, "SettingSensitivity");
}
void GameMaster::SetSettingSensitivity(std::int32_t value) {
    WriteInt(&GameMaster::settingSensitivity, kSettingSensitivity, value);
}
std::int32_t GameMaster::SettingQuality() {
    return ReadField(&GameMaster::settingQuality, kSettingQuality.defaultValue, "SettingQuality");
}
// ApplyGraphicsSettings takes quality and shadow as a pair, so after the write both are read back
// and passed on. The write has to come first, or the old quality would be applied. If no hub
// exists nothing is written, yet the call still goes through with the two defaults.
void GameMaster::SetSettingQuality(std::int32_t value) {
    WriteInt(&GameMaster::settingQuality, kSettingQuality, value);
    ApplyGraphicsSettings(SettingQuality(), SettingShadow());
}
std::int32_t GameMaster::SettingBloodEffect() {
    return ReadField(&GameMaster::settingBloodEffect, kSettingBloodEffect.defaultValue, "SettingBloodEffect");
}
void GameMaster::SetSettingBloodEffect(std::int32_t value) {
    WriteInt(&GameMaster::settingBloodEffect, kSettingBloodEffect, value);
}
std::int32_t GameMaster::SettingLanguage() {
    return ReadField(&GameMaster::settingLanguage, kSettingLanguage.defaultValue, "SettingLanguage");
}
void GameMaster::SetSettingLanguage(std::int32_t value) {
    WriteInt(&GameMaster::settingLanguage, kSettingLanguage, value);
}
std::int32_t GameMaster::SettingAutoShot() {
    return ReadField(&GameMaster::settingAutoShot, kSettingAutoShot.defaultValue, "SettingAutoShot");
}
void GameMaster::SetSettingAutoShot(std::int32_t value) {
    WriteInt(&GameMaster::settingAutoShot, kSettingAutoShot, value);
}
std::int32_t GameMaster::SettingShadow() {
    return ReadField(&GameMaster::settingShadow, kSettingShadow.defaultValue, "SettingShadow");
}
void GameMaster::SetSettingShadow(std::int32_t value) {
    WriteInt(&GameMaster::settingShadow, kSettingShadow, value);
    ApplyGraphicsSettings(SettingQuality(), SettingShadow());
}
// The interstitial pacing set up in InitializeAds reads and writes this counter through callbacks.
// Each change also goes to the store, so the count is not tied to the life of the InterstitialAds
// object.
std::int32_t GameMaster::ShowAdsCounter() {
    return ReadField(&GameMaster::showAdsCounter, kShowAdsCounter.defaultValue, "ShowAdsCounter");
}
void GameMaster::SetShowAdsCounter(std::int32_t value) {
    WriteInt(&GameMaster::showAdsCounter, kShowAdsCounter, value);
}
std::int32_t GameMaster::HaveShowReviewRate() {
    return ReadField(&GameMaster::haveShowReviewRate, kHaveShowReviewRate.defaultValue, "HaveShowReviewRate");
}
void GameMaster::SetHaveShowReviewRate(std::int32_t value) {
    WriteInt(&GameMaster::haveShowReviewRate, kHaveShowReviewRate, value);
}
std::int32_t GameMaster::NumberCheckReviewRate() {
    return ReadField(&GameMaster::numberCheckReviewRate, kNumberCheckReviewRate.defaultValue,
                     "NumberCheckReviewRate");
}
void GameMaster::SetNumberCheckReviewRate(std::int32_t value) {
    WriteInt(&GameMaster::numberCheckReviewRate, kNumberCheckReviewRate, value);
}
std::int32_t GameMaster::PreMapSelected() {
    return ReadField(&GameMaster::preMapSelected, kPreMapSelected.defaultValue, "PreMapSelected");
}
void GameMaster::SetPreMapSelected(std::int32_t value) {
    WriteInt(&GameMaster::preMapSelected, kPreMapSelected, value);
}
// Get is part of the property's own name: the field is getBonusRated, this is its reader, and the
// writer is therefore SetGetBonusRated. The same holds for GetBonusLoginFb and GetBonusShareFb.
std::int32_t GameMaster::GetBonusRated() {
    return ReadField(&GameMaster::getBonusRated, kGetBonusRated.defaultValue, "GetBonusRated");
}
void GameMaster::SetGetBonusRated(std::int32_t value) {
    WriteInt(&GameMaster::getBonusRated, kGetBonusRated, value);
}
std::int32_t GameMaster::GetBonusLoginFb() {
    return ReadField(&GameMaster::getBonusLoginFb, kGetBonusLoginFb.defaultValue, "GetBonusLoginFb");
}
void GameMaster::SetGetBonusLoginFb(std::int32_t value) {
    WriteInt(&GameMaster::getBonusLoginFb, kGetBonusLoginFb, value);
}
std::int32_t GameMaster::GetBonusShareFb() {
    return ReadField(&GameMaster::getBonusShareFb, kGetBonusShareFb.defaultValue, "GetBonusShareFb");
}
void GameMaster::SetGetBonusShareFb(std::int32_t value) {
    WriteInt(&GameMaster::getBonusShareFb, kGetBonusShareFb, value);
}

// Persisted texts.
std::string GameMaster::UserId() {
    return ReadField(&GameMaster::userId, std::string(kUserId.defaultValue), "UserId");
}
void GameMaster::SetUserId(std::string_view value) { WriteText(&GameMaster::userId, kUserId, value); }
std::string GameMaster::UserName() {
    return ReadField(&GameMaster::userName, std::string(kUserName.defaultValue), "UserName");
}
void GameMaster::SetUserName(std::string_view value) { WriteText(&GameMaster::userName, kUserName, value); }
std::string GameMaster::FbId() {
    return ReadField(&GameMaster::fbId, std::string(kFbId.defaultValue), "FbId");
}
void GameMaster::SetFbId(std::string_view value) { WriteText(&GameMaster::fbId, kFbId, value); }
std::string GameMaster::FbName() {
    return ReadField(&GameMaster::fbName, std::string(kFbName.defaultValue), "FbName");
}
void GameMaster::SetFbName(std::string_view value) { WriteText(&GameMaster::fbName, kFbName, value); }
std::string GameMaster::FbAvatar() {
    return ReadField(&GameMaster::fbAvatar, std::string(kFbAvatar.defaultValue), "FbAvatar");
}
void GameMaster::SetFbAvatar(std::string_view value) { WriteText(&GameMaster::fbAvatar, kFbAvatar, value); }

// Persisted times.
std::int64_t GameMaster::LastTimeCheckDailyReward() {
    return ReadField(&GameMaster::lastTimeCheckDailyReward, std::int64_t{0}, "LastTimeCheckDailyReward");
}
void GameMaster::SetLastTimeCheckDailyReward(std::int64_t value) {
    WriteTime(&GameMaster::lastTimeCheckDailyReward, kLastTimeCheckDailyReward, value);
}
std::int64_t GameMaster::LastTimeCreateDailyMission() {
    return ReadField(&GameMaster::lastTimeCreateDailyMission, std::int64_t{0}, "LastTimeCreateDailyMission");
}
void GameMaster::SetLastTimeCreateDailyMission(std::int64_t value) {
    WriteTime(&GameMaster::lastTimeCreateDailyMission, kLastTimeCreateDailyMission, value);
}
std::int64_t GameMaster::StartTimePlayGame() {
    return ReadField(&GameMaster::startTimePlayGame, std::int64_t{0}, "StartTimePlayGame");
}
void GameMaster::SetStartTimePlayGame(std::int64_t value) {
    WriteTime(&GameMaster::startTimePlayGame, kStartTimePlayGame, value);
}
std::int64_t GameMaster::LastTimeUpdateToDb() {
    return ReadField(&GameMaster::lastTimeUpdateToDb, std::int64_t{0}, "LastTimeUpdateToDb");
}
void GameMaster::SetLastTimeUpdateToDb(std::int64_t value) {
    WriteTime(&GameMaster::lastTimeUpdateToDb, kLastTimeUpdateToDb, value);
}

// Persisted id maps.
const IdMap& GameMaster::ListDailyMissionState() {
    return ReadIdMap(&GameMaster::listDailyMissionState, "ListDailyMissionState");
}
void GameMaster::SetListDailyMissionState(IdMap value) {
    WriteIdMap(&GameMaster::listDailyMissionState, kListDailyMissionState, std::move(value));
}
const IdMap& GameMaster::ListDailyMissionValue() {
    return ReadIdMap(&GameMaster::listDailyMissionValue, "ListDailyMissionValue");
}
void GameMaster::SetListDailyMissionValue(IdMap value) {
    WriteIdMap(&GameMaster::listDailyMissionValue, kListDailyMissionValue, std::move(value));
}
const IdMap& GameMaster::ListDailyMissionTarget() {
    return ReadIdMap(&GameMaster::listDailyMissionTarget, "ListDailyMissionTarget");
}
void GameMaster::SetListDailyMissionTarget(IdMap value) {
    WriteIdMap(&GameMaster::listDailyMissionTarget, kListDailyMissionTarget, std::move(value));
}

// Server-clock times: memory only here.
std::int64_t GameMaster::FirstTimeInstallApp() {
    return ReadField(&GameMaster::firstTimeInstallApp, std::int64_t{0}, "FirstTimeInstallApp");
}
// SetField leaves the store alone, so this value is lost with the hub unless other code persists
// it.
void GameMaster::SetFirstTimeInstallApp(std::int64_t value) {
    SetField(&GameMaster::firstTimeInstallApp, value, "FirstTimeInstallApp");
}
std::int64_t GameMaster::DeltaTimeWithServer() {
    return ReadField(&GameMaster::deltaTimeWithServer, std::int64_t{0}, "DeltaTimeWithServer");
}
void GameMaster::SetDeltaTimeWithServer(std::int64_t value) {
    SetField(&GameMaster::deltaTimeWithServer, value, "DeltaTimeWithServer");
}
std::int64_t GameMaster::CurrServerTime() {
    return ReadField(&GameMaster::currServerTime, std::int64_t{0}, "CurrServerTime");
}
void GameMaster::SetCurrServerTime(std::int64_t value) {
    SetField(&GameMaster::currServerTime, value, "CurrServerTime");
}
std::int64_t GameMaster::LastTimeCallServer() {
    return ReadField(&GameMaster::lastTimeCallServer, std::int64_t{0}, "LastTimeCallServer");
}
void GameMaster::SetLastTimeCallServer(std::int64_t value) {
    SetField(&GameMaster::lastTimeCallServer, value, "LastTimeCallServer");
}

// Memory only.
std::string GameMaster::UUID() { return ReadField(&GameMaster::uuid, std::string(), "UUID"); }
void GameMaster::SetUUID(std::string_view value) { SetField(&GameMaster::uuid, std::string(value), "UUID"); }
std::string GameMaster::MapId() { return ReadField(&GameMaster::mapId, std::string(), "MapId"); }
void GameMaster::SetMapId(std::string_view value) {
    SetField(&GameMaster::mapId, std::string(value), "MapId");
}
std::string GameMaster::RoomKey() { return ReadField(&GameMaster::roomKey, std::string(), "RoomKey"); }
void GameMaster::SetRoomKey(std::string_view value) {
    SetField(&GameMaster::roomKey, std::string(value), "RoomKey");
}
std::int32_t GameMaster::BattleMode() {
    return ReadField(&GameMaster::battleMode, std::int32_t{0}, "BattleMode");
}
void GameMaster::SetBattleMode(std::int32_t value) { SetField(&GameMaster::battleMode, value, "BattleMode"); }
std::int32_t GameMaster::FriendDrovikMode() {
    return ReadField(&GameMaster::friendDrovikMode, std::int32_t{0}, "FriendDrovikMode");
}
void GameMaster::SetFriendDrovikMode(std::int32_t value) {
    SetField(&GameMaster::friendDrovikMode, value, "FriendDrovikMode");
}
std::int32_t GameMaster::CurrMissionid() {
    return ReadField(&GameMaster::currMissionid, std::int32_t{0}, "CurrMissionid");
}
void GameMaster::SetCurrMissionid(std::int32_t value) {
    SetField(&GameMaster::currMissionid, value, "CurrMissionid");
}
// A second rifle id kept only in memory, so setting it does not alter the stored choice. Its
// answer without a hub is a plain 0, not kItemIdRifleInUse.defaultValue, so it need not agree with
// ItemIdRifleInUser then.
std::int32_t GameMaster::ItemIdRifleInUserTmp() {
    return ReadField(&GameMaster::itemIdRifleInUserTmp, std::int32_t{0}, "ItemIdRifleInUserTmp");
}
void GameMaster::SetItemIdRifleInUserTmp(std::int32_t value) {
    SetField(&GameMaster::itemIdRifleInUserTmp, value, "ItemIdRifleInUserTmp");
}
// This flag falls back to true where the other flags here fall back to false: with no hub, the run
// counts as the first.
bool GameMaster::IsFirstRun() { return ReadField(&GameMaster::isFirstRun, true, "IsFirstRun"); }
void GameMaster::SetIsFirstRun(bool value) { SetField(&GameMaster::isFirstRun, value, "IsFirstRun"); }
bool GameMaster::IsShowUpdateVersion() {
    return ReadField(&GameMaster::isShowUpdateVersion, false, "IsShowUpdateVersion");
}
void GameMaster::SetIsShowUpdateVersion(bool value) {
    SetField(&GameMaster::isShowUpdateVersion, value, "IsShowUpdateVersion");
}
bool GameMaster::AdRewardIsLoaded() {
    return ReadField(&GameMaster::adRewardIsLoaded, false, "AdRewardIsLoaded");
}
void GameMaster::SetAdRewardIsLoaded(bool value) {
    SetField(&GameMaster::adRewardIsLoaded, value, "AdRewardIsLoaded");
}
bool GameMaster::LoggedToGameCenter() {
    return ReadField(&GameMaster::loggedToGameCenter, false, "LoggedToGameCenter");
}
void GameMaster::SetLoggedToGameCenter(bool value) {
    SetField(&GameMaster::loggedToGameCenter, value, "LoggedToGameCenter");
}

// Returns a copy, so changing the result has no effect on the hub until it is passed back through
// SetCurrLevelInfo. userLevel is a separate field, which that call does not change.
LevelInfo GameMaster::CurrLevelInfo() {
    return ReadField(&GameMaster::currLevelInfo, LevelInfo{}, "CurrLevelInfo");
}
void GameMaster::SetCurrLevelInfo(const LevelInfo& value) {
    SetField(&GameMaster::currLevelInfo, value, "CurrLevelInfo");
}

// Builds the layout from kControlLayout, entry by entry. SettingControl indexes a layout by the
// MatchControl value, so the table must list the controls in the order of the enum; a swapped pair
// would give two controls each other's places. No hub is read, so this can also serve as the
// fallback in SettingControlLayout.
ControlLayout GameMaster::DefaultControlLayout() {
    ControlLayout layout;
    for (std::size_t i = 0; i < kMatchControlCount; ++i) {
        layout[i] = {kControlLayout[i].anchor, kControlLayout[i].x, kControlLayout[i].y};
    }
    return layout;
}

ControlPlacement GameMaster::SettingControl(MatchControl control) {
    const auto index = static_cast<std::size_t>(control);
    // The cast to an unsigned type turns a negative value into a very large one, so this single
    // test catches both ends. It has to come before the layout is indexed. A bad control gives a
    // value-initialised placement.
    if (index >= kMatchControlCount) {
        LogError("GameMaster.SettingControl: no control " + std::to_string(index));
        return {};
    }
    // Copies the whole layout to pick one entry, so code that needs several controls does better
    // to call SettingControlLayout once.
    return SettingControlLayout()[index];
}

ControlLayout GameMaster::SettingControlLayout() {
    return ReadField(&GameMaster::controlLayout, DefaultControlLayout(), "SettingControlLayout");
}

// Puts the layout in memory, then gathers an anchor, an x and a y for each control and sends them
// to the store in one call. With 10 controls, say, that is 30 writes. Positions are not checked
// against the screen or any range here.
void GameMaster::SaveSettingControllerUI(const ControlLayout& layout) {
    GameMaster* hub = LiveHub("SaveSettingControllerUI");
    if (hub == nullptr) return;
    hub->controlLayout = layout;
    // One batch, so a layout is never stored half old and half new.
    std::vector<CheckedWrite> writes;
    for (std::size_t i = 0; i < kMatchControlCount; ++i) {
        // The key is the prefix, the control's keyPart and a suffix: a keyPart of Jump would give
        // the prefix followed by Jump_anchor, Jump_x and Jump_y. keyPart identifies the control in
        // the store, so renaming one leaves a saved placement behind under the old key.
        const std::string key = std::string(kSettingControlPrefix) + std::string(kControlLayout[i].keyPart);
        writes.push_back({key + "_anchor", layout[i].anchor});
        writes.push_back({key + "_x", layout[i].x});
        writes.push_back({key + "_y", layout[i].y});
    }
    hub->prefs.SetValues(writes);
}

// The level cap: once at 100 or above the level never changes again.
std::int32_t GameMaster::UserLevel() {
    return ReadField(&GameMaster::userLevel, kUserLevel.defaultValue, "UserLevel");
}
void GameMaster::SetUserLevel(std::int32_t value) {
    GameMaster* hub = LiveHub("SetUserLevel");
    // The test looks at the level held now, not at the new value. From 99 a call with 120 is
    // stored, and after that further calls return here; from 40 a call with 12 lowers the level.
    // The limit belongs to this setter, as WriteInt applies none. A missing hub also ends here,
    // before WriteInt would log it a second time.
    if (hub == nullptr || hub->userLevel >= 100) return;
    WriteInt(&GameMaster::userLevel, kUserLevel, value);
}

}  // namespace sf
