// The keys of the local profile in the checked preference store, each with the
// default a read returns when the key is missing or fails its check. Times are
// decimal texts whose default is "0".
#pragma once

#include <cstdint>
#include <string_view>

namespace sf {

struct IntPreference {
    std::string_view key;
    std::int32_t defaultValue;
};

struct TextPreference {
    std::string_view key;
    std::string_view defaultValue;
};

struct TimePreference {
    std::string_view key;
};

// Identity and accounts.
inline constexpr TextPreference kUserId{"user_id", ""};
inline constexpr TextPreference kUserUuid{"user_uuid", ""};
inline constexpr TextPreference kUserName{"user_name", ""};
inline constexpr TextPreference kUserNameRandom{"user_name_random", ""};
inline constexpr TextPreference kFbId{"fb_id", ""};
inline constexpr TextPreference kFbName{"fb_name", ""};
inline constexpr TextPreference kFbAvatar{"fb_avatar", ""};
inline constexpr TextPreference kGcUserId{"gc_user_id", ""};
inline constexpr TextPreference kGcUserName{"gc_user_name", ""};
inline constexpr IntPreference kIsUploadFbId{"is_upload_fb_id", 0};
inline constexpr IntPreference kIsUploadGcId{"is_upload_gc_id", 0};
inline constexpr IntPreference kUserIsBlocked{"user_is_blocked", 0};
inline constexpr TextPreference kPushToken{"push_token", ""};
// Followed by the build number; 1 once that build saved its push token.
inline constexpr std::string_view kPushTokenVersionPrefix = "push_token_v_";

// Progress.
inline constexpr IntPreference kUserLevel{"user_level", 1};
inline constexpr IntPreference kUserExp{"user_exp", 0};
inline constexpr IntPreference kUserCoin{"user_coin", 100};
// Never read by the game; written with this value when the user is created.
inline constexpr std::string_view kUserFs = "user_fs";
inline constexpr std::int32_t kUserFsAtCreation = 25;
inline constexpr IntPreference kUserScore{"user_score", 0};
inline constexpr IntPreference kTeamDrovikWinCount{"team_drovik_win_count", 0};
inline constexpr IntPreference kDeathMatchWinCount{"death_match_win_count", 0};
inline constexpr IntPreference kFriendDrovikWinCount{"friend_drovik_win_count", 0};
inline constexpr IntPreference kMatchCounter{"match_counter", 0};
inline constexpr IntPreference kUserUnlockMission{"user_unlock_mission", 101};
inline constexpr TextPreference kUserListMission{"user_list_mission", "101:0"};

// Inventory.
inline constexpr TextPreference kListUserItem{"list_user_item", ""};
inline constexpr IntPreference kItemIdRifleInUse{"item_id_rifle_in_use", 1101};
inline constexpr IntPreference kItemIdShortGunInUse{"item_id_shortgun_in_use", 1201};
inline constexpr IntPreference kItemIdMeleeInUse{"item_id_melee_in_use", 1301};
inline constexpr IntPreference kItemIdSniperInUse{"item_id_sniper_in_use", 1401};
inline constexpr IntPreference kItemIdGrenadeInUse{"item_id_grenade_in_use", 2101};
inline constexpr IntPreference kItemIdRestoreInUse{"item_id_restore_in_use", 0};
inline constexpr IntPreference kItemIdPolicerInUse{"item_id_policer_in_use", 3101};
inline constexpr IntPreference kItemIdGangterInUse{"item_id_gangter_in_use", 3201};
inline constexpr TextPreference kListItemUnlockByAds{"list_item_unlock_by_ads", ""};
inline constexpr TextPreference kListItemFreeTrial{"list_item_free_trial", ""};
inline constexpr TextPreference kListItemFreeTrialUnlock{"list_item_free_trial_unlock", ""};
inline constexpr IntPreference kFreeTrialGunId{"free_trial_gun_id", 0};
inline constexpr IntPreference kFreeTrialGunCountdown{"free_trial_gun_countdown", 0};

// Daily reward and daily missions.
inline constexpr IntPreference kFirstDailyReward{"first_daily_reward", 0};
inline constexpr IntPreference kRewardDays[7] = {
    {"reward_day_1", 0}, {"reward_day_2", 0}, {"reward_day_3", 0}, {"reward_day_4", 0},
    {"reward_day_5", 0}, {"reward_day_6", 0}, {"reward_day_7", 0}};
inline constexpr TimePreference kLastTimeCheckDailyReward{"last_time_check_daily_reward"};
inline constexpr TextPreference kListDailyMissionState{"list_daily_mission_state", ""};
inline constexpr TextPreference kListDailyMissionValue{"list_daily_mission_value", ""};
inline constexpr TextPreference kListDailyMissionTarget{"list_daily_mission_target", ""};
inline constexpr IntPreference kDailyMissionActivityPoint{"daily_mission_activity_point", 0};
inline constexpr IntPreference kCurrDailyMissionState{"curr_daily_mission_state", 0};
inline constexpr TimePreference kLastTimeCreateDailyMission{"last_time_create_daily_mission"};

// Times and server clock.
inline constexpr TimePreference kStartTimePlayGame{"start_time_play_game"};
inline constexpr TimePreference kFirstTimeInstallApp{"first_time_install_app"};
inline constexpr TimePreference kDeltaTimeWithServer{"delta_time_with_server"};
inline constexpr TimePreference kCurrServerTime{"curr_server_time"};
inline constexpr TimePreference kLastTimeCallServer{"last_time_call_server"};
inline constexpr TimePreference kLastTimeUpdateToDb{"last_time_update_to_db"};

// Settings.
inline constexpr IntPreference kSettingSoundBackground{"setting_sound_background", 100};
inline constexpr IntPreference kSettingSoundEffect{"setting_sound_effect", 100};
inline constexpr IntPreference kSettingSensitivity{"setting_sensitivity", 50};
inline constexpr IntPreference kSettingQuality{"setting_quality", 0};
inline constexpr IntPreference kSettingBloodEffect{"setting_blood_effect", 2};
inline constexpr IntPreference kSettingLanguage{"setting_language", 0};
inline constexpr IntPreference kSettingAutoShot{"setting_auto_shot", 1};
inline constexpr IntPreference kSettingShadow{"setting_shadow", 1};
// Control layout: this prefix, the control's key part, then "_anchor", "_x" or "_y".
inline constexpr std::string_view kSettingControlPrefix = "setting_control_";

// One on-screen match control: anchor side (1 left, 2 right) and offset x, y from
// the anchor corner, as stored when nothing was saved.
struct ControlLayoutPreference {
    std::string_view keyPart;
    std::int32_t anchor, x, y;
};

// The fourteen controls in the order the layout is saved and read.
inline constexpr ControlLayoutPreference kControlLayout[14] = {
    {"fire2", 1, 140, 415},     {"joystick", 1, 214, 223}, {"restorehp", 2, -84, 495},
    {"grenade", 2, -93, 399},   {"fire1", 2, -249, 224},   {"jump", 2, -130, 88},
    {"movedown", 2, -305, 70},  {"reload", 2, -94, 288},   {"zoom", 2, -227, 380},
    {"hpbar", 1, 124, -25},     {"chatbtn", 1, 95, -108},  {"chatbox", 1, 332, -223},
    {"minimap", 2, -132, -105}, {"usercoin", 1, 320, -24},
};

// Ads, rating and bonuses.
inline constexpr IntPreference kShowAdsCounter{"show_ads_counter", 0};
inline constexpr IntPreference kHaveShowReviewRate{"have_show_review_rate", 0};
inline constexpr IntPreference kNumberCheckReviewRate{"number_check_review_rate", 1};
inline constexpr IntPreference kPreMapSelected{"pre_map_selected", 0};
inline constexpr IntPreference kGetBonusRated{"get_bonus_rated", 0};
inline constexpr IntPreference kGetBonusLoginFb{"get_bonus_login_fb", 0};
inline constexpr IntPreference kGetBonusShareFb{"get_bonus_share_fb", 0};
// Followed by the remote configuration key.
inline constexpr std::string_view kRemoteValuePrefix = "remote_";

}  // namespace sf
