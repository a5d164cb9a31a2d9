// The hub's profile properties against the key table: each key, its default, its
// write-through and its reload, plus the two load routines and the level cap.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "../prefs/TestSecrets.h"
#include "RecordingStore.h"
#include "base/Log.h"
#include "session/GameMaster.h"
#include "session/LevelInfoTable.h"
#include "session/Localize.h"

namespace sf {
namespace {

// Walks tables of plain function pointers into GameMaster's static accessors, so one loop can get,
// set and reload a whole group of properties. MakeHub builds the hub those accessors work on. The
// fixture's store outlives the hubs, which lets a test destroy one and see what a second reads
// back. Reader opens a separate CheckedPrefs on the same store, so a check there shows what was
// really stored rather than what the hub holds in memory. WrittenKeys tells which keys a call
// stored, and ForgetWrites clears that record but not the stored values.
constexpr std::int64_t kNow = 63900000000;  // a local time in 2025

// The accessors fit in plain function pointers because they are static. A property that became a
// non-static member, or changed its integer type, would no longer compile as a row.
struct IntRow {
    const char* property;
    std::string_view key;
    std::int32_t defaultValue;
    std::int32_t (*get)();
    void (*set)(std::int32_t);
};

// One property name yields the trace label and both accessors: INT_ROW(UserCoin, "user_coin", 100)
// becomes {"UserCoin", "user_coin", 100, &GameMaster::UserCoin, &GameMaster::SetUserCoin}. The key
// is spelled out separately because it doesn't follow from the name, as with ItemIdRifleInUser and
// "item_id_rifle_in_use".
#define INT_ROW(Property, key, defaultValue) \
    { #Property, key, defaultValue, &GameMaster::Property, &GameMaster::Set##Property }

// Persisted integers, all read by LoadSettingParams or LoadUserData.
const IntRow kIntRows[] = {
    INT_ROW(UserIsBlocked, "user_is_blocked", 0),
    INT_ROW(UserLevel, "user_level", 1),
    INT_ROW(UserExp, "user_exp", 0),
    INT_ROW(UserCoin, "user_coin", 100),
    INT_ROW(UserScore, "user_score", 0),
    INT_ROW(TeamDrovikWinCount, "team_drovik_win_count", 0),
    INT_ROW(DeathMatchWinCount, "death_match_win_count", 0),
    INT_ROW(FriendDrovikWinCount, "friend_drovik_win_count", 0),
    INT_ROW(MatchCounter, "match_counter", 0),
    INT_ROW(ItemIdRifleInUser, "item_id_rifle_in_use", 1101),
    INT_ROW(ItemIdShortGunInUser, "item_id_shortgun_in_use", 1201),
    INT_ROW(ItemIdMeleeInUser, "item_id_melee_in_use", 1301),
    INT_ROW(ItemIdSniperInUser, "item_id_sniper_in_use", 1401),
    INT_ROW(ItemIdGrenadeInUser, "item_id_grenade_in_use", 2101),
    INT_ROW(ItemIdRestoreInUser, "item_id_restore_in_use", 0),
    INT_ROW(ItemIdPolicerInUser, "item_id_policer_in_use", 3101),
    INT_ROW(ItemIdGangterInUser, "item_id_gangter_in_use", 3201),
    INT_ROW(FreeTrialGunId, "free_trial_gun_id", 0),
    INT_ROW(FreeGunTrialCountdown, "free_trial_gun_countdown", 0),
    INT_ROW(FirstDailyReward, "first_daily_reward", 0),
    INT_ROW(RewardDay1, "reward_day_1", 0),
    INT_ROW(RewardDay2, "reward_day_2", 0),
    INT_ROW(RewardDay3, "reward_day_3", 0),
    INT_ROW(RewardDay4, "reward_day_4", 0),
    INT_ROW(RewardDay5, "reward_day_5", 0),
    INT_ROW(RewardDay6, "reward_day_6", 0),
    INT_ROW(RewardDay7, "reward_day_7", 0),
    INT_ROW(DailyMissionActivityPoint, "daily_mission_activity_point", 0),
    INT_ROW(CurrDailyMissionState, "curr_daily_mission_state", 0),
    INT_ROW(SettingSoundBackground, "setting_sound_background", 100),
    INT_ROW(SettingSoundEffect, "setting_sound_effect", 100),
    INT_ROW(SettingSensitivity, "setting_sensitivity", 50),
    INT_ROW(SettingQuality, "setting_quality", 0),
    INT_ROW(SettingBloodEffect, "setting_blood_effect", 2),
    INT_ROW(SettingLanguage, "setting_language", 0),
    INT_ROW(SettingAutoShot, "setting_auto_shot", 1),
    INT_ROW(SettingShadow, "setting_shadow", 1),
    INT_ROW(ShowAdsCounter, "show_ads_counter", 0),
    INT_ROW(HaveShowReviewRate, "have_show_review_rate", 0),
    INT_ROW(NumberCheckReviewRate, "number_check_review_rate", 1),
    INT_ROW(PreMapSelected, "pre_map_selected", 0),
    INT_ROW(GetBonusRated, "get_bonus_rated", 0),
    INT_ROW(GetBonusLoginFb, "get_bonus_login_fb", 0),
    INT_ROW(GetBonusShareFb, "get_bonus_share_fb", 0),
};

// There is no default column, since the expected default is the empty string except for
// "user_name", which the test tells apart by its key.
struct TextRow {
    const char* property;
    std::string_view key;
    std::string (*get)();
    void (*set)(std::string_view);
};

#define TEXT_ROW(Property, key) \
    { #Property, key, &GameMaster::Property, &GameMaster::Set##Property }

// Persisted texts; all default to empty ("user_name" is filled in at load).
const TextRow kTextRows[] = {
    TEXT_ROW(UserId, "user_id"), TEXT_ROW(UserName, "user_name"), TEXT_ROW(FbId, "fb_id"),
    TEXT_ROW(FbName, "fb_name"), TEXT_ROW(FbAvatar, "fb_avatar"),
};

struct TimeRow {
    const char* property;
    std::string_view key;
    std::int64_t (*get)();
    void (*set)(std::int64_t);
    // False means that the setter changes memory alone, so the test expects the key to be still
    // absent after the call.
    bool isWrittenBySetter;
};

#define TIME_ROW(Property, key, isWritten) \
    { #Property, key, &GameMaster::Property, &GameMaster::Set##Property, isWritten }

// Times default to 0 ("start_time_play_game" is filled in at load); the four
// server-clock values are stored by the server-time routine, not their setters.
const TimeRow kTimeRows[] = {
    TIME_ROW(LastTimeCheckDailyReward, "last_time_check_daily_reward", true),
    TIME_ROW(LastTimeCreateDailyMission, "last_time_create_daily_mission", true),
    TIME_ROW(StartTimePlayGame, "start_time_play_game", true),
    TIME_ROW(LastTimeUpdateToDb, "last_time_update_to_db", true),
    TIME_ROW(FirstTimeInstallApp, "first_time_install_app", false),
    TIME_ROW(DeltaTimeWithServer, "delta_time_with_server", false),
    TIME_ROW(CurrServerTime, "curr_server_time", false),
    TIME_ROW(LastTimeCallServer, "last_time_call_server", false),
};

// The getter returns a reference into the hub while the setter takes its own map by value, so the
// pointer types differ from those of the other rows.
struct MapRow {
    const char* property;
    std::string_view key;
    const IdMap& (*get)();
    void (*set)(IdMap);
};

const MapRow kMapRows[] = {
    {"ListDailyMissionState", "list_daily_mission_state", &GameMaster::ListDailyMissionState,
     &GameMaster::SetListDailyMissionState},
    {"ListDailyMissionValue", "list_daily_mission_value", &GameMaster::ListDailyMissionValue,
     &GameMaster::SetListDailyMissionValue},
    {"ListDailyMissionTarget", "list_daily_mission_target", &GameMaster::ListDailyMissionTarget,
     &GameMaster::SetListDailyMissionTarget},
};

// Each test holds its hub in a local variable, so the hub is gone before the fixture's store is
// destroyed. The static accessors have a hub to work on just as long as that variable holds it.
class GameMasterTest : public testing::Test {
protected:
    // Device id, secrets, clock and seed are fixed so that runs repeat. The device id and secrets
    // must match those in Reader, or the two could not read each other's values. The level table
    // is passed as a bare pointer, so the caller has to keep it alive longer than the hub.
    std::unique_ptr<GameMaster> MakeHub(const LevelInfoTable* levels = nullptr) {
        GameMasterServices services;
        services.deviceId = "device-1";
        services.secrets = test::MakeTestSecrets();
        services.localClock = [] { return kNow; };
        services.randomSeed = 42;
        services.levelTable = levels;
        return std::make_unique<GameMaster>(store, std::move(services));
    }

    static void LoadAll() {
        GameMaster::LoadSettingParams();
        GameMaster::LoadUserData();
        GameMaster::LoadListDailyMission();
    }

    // Reads the store as another build on this device would.
    CheckedPrefs Reader() { return CheckedPrefs(store, "device-1", test::MakeTestSecrets(), 1); }

    // GoogleTest builds a new fixture for each test, so this starts empty. Within one test it
    // carries the values from one hub to the next.
    test::RecordingStore store;
};

// Runs three passes over the same rows: defaults after loading an empty store, a write through
// each setter, and a reload by a second hub. The third pass recomputes the values of the second,
// so both must walk the tables in the same order.
TEST_F(GameMasterTest, EveryPropertyStartsAtItsDefaultWritesThroughAndReloads) {
    auto hub = MakeHub();
    LoadAll();
    for (const IntRow& row : kIntRows) {
        SCOPED_TRACE(row.property);
        EXPECT_EQ(row.get(), row.defaultValue);
    }
    for (const TextRow& row : kTextRows) {
        SCOPED_TRACE(row.property);
        // The load has already replaced the empty name by a generated one;
        // LoadUserDataWritesOnlyTheFilledInIdentity checks its form.
        if (row.key != "user_name") {
            EXPECT_EQ(row.get(), "");
        }
    }
    for (const TimeRow& row : kTimeRows) {
        SCOPED_TRACE(row.property);
        EXPECT_EQ(row.get(), row.key == "start_time_play_game" ? kNow : 0);
    }
    for (const MapRow& row : kMapRows) EXPECT_TRUE(row.get().IsEmpty()) << row.property;

    std::int32_t next = 7;
    for (const IntRow& row : kIntRows) {
        SCOPED_TRACE(row.property);
        // The offset grows from 7, so the value differs from the default and a setter that does
        // nothing is caught: UserIsBlocked gets 0 + 7 = 7, UserLevel 1 + 8 = 9, UserCoin 100 + 10
        // = 110. The level stays below 100, where further changes would be refused.
        const std::int32_t value = row.defaultValue + next++;
        row.set(value);
        EXPECT_EQ(row.get(), value);
        // No row writes -99, so a missing key can't pass for a stored value. The "?" fallback does
        // the same for texts, times and maps.
        EXPECT_EQ(Reader().GetInt(row.key, -99), value);
    }
    for (const TextRow& row : kTextRows) {
        SCOPED_TRACE(row.property);
        row.set(std::string("text of ") + row.property);
        EXPECT_EQ(Reader().GetString(row.key, "?"), std::string("text of ") + row.property);
    }
    // Too large for 32 bits, so a time cut down to an int on its way to the store or back would
    // show.
    std::int64_t seconds = 63911111111;
    for (const TimeRow& row : kTimeRows) {
        SCOPED_TRACE(row.property);
        // The increment comes first, so the first row gets 63911111112. The reload pass starts
        // from the same number and increments in the same way.
        row.set(++seconds);
        EXPECT_EQ(row.get(), seconds);
        if (row.isWrittenBySetter) {
            EXPECT_EQ(Reader().GetString(row.key, "?"), std::to_string(seconds));
        } else {
            // Shows that the setter left the key absent. The value is then stored by hand, because
            // the reload pass expects this row to come back like the others and would otherwise
            // find 0.
            EXPECT_EQ(Reader().GetString(row.key, "?"), "?");
            Reader().SetString(row.key, std::to_string(seconds));  // as the server-time routine does
        }
    }
    for (const MapRow& row : kMapRows) {
        IdMap map;
        map.Set(3, 1);
        // The key's length serves as the value, so "list_daily_mission_state" gives "3:1,1:24" and
        // "list_daily_mission_target" gives "3:1,1:25". Id 3 is set before id 1 to show that the
        // text keeps insertion order and is not sorted.
        map.Set(1, static_cast<std::int64_t>(row.key.size()));
        row.set(map);
        EXPECT_EQ(Reader().GetString(row.key, "?"), "3:1,1:" + std::to_string(row.key.size()))
            << row.property;
    }

    // The first hub has to go before the second is made, so that the values checked below come
    // from the store and not from memory.
    hub.reset();
    auto reloaded = MakeHub();
    LoadAll();
    next = 7;
    for (const IntRow& row : kIntRows) EXPECT_EQ(row.get(), row.defaultValue + next++) << row.property;
    for (const TextRow& row : kTextRows) EXPECT_EQ(row.get(), std::string("text of ") + row.property);
    seconds = 63911111111;
    for (const TimeRow& row : kTimeRows) EXPECT_EQ(row.get(), ++seconds) << row.property;
    for (const MapRow& row : kMapRows)
        EXPECT_EQ(row.get().ToText(), "3:1,1:" + std::to_string(row.key.size()));
}

// No load routine is called here, because LoadSettingParams and LoadUserData write keys of their
// own and would spoil the empty check at the end.
TEST_F(GameMasterTest, MemoryOnlyPropertiesNeverTouchTheStore) {
    auto hub = MakeHub();
    GameMaster::SetMapId("Map_08");
    GameMaster::SetRoomKey("123456");
    GameMaster::SetBattleMode(3);
    GameMaster::SetFriendDrovikMode(1);
    GameMaster::SetCurrMissionid(104);
    GameMaster::SetIsFirstRun(false);
    GameMaster::SetIsShowUpdateVersion(true);
    GameMaster::SetAdRewardIsLoaded(true);
    GameMaster::SetLoggedToGameCenter(true);
    GameMaster::SetItemIdRifleInUserTmp(1105);
    // The id does have a stored key, "user_uuid", but LoadUserData writes it and this setter does
    // not.
    GameMaster::SetUUID("another-device");
    LevelInfo level;
    level.Level = 4;
    GameMaster::SetCurrLevelInfo(level);
    EXPECT_EQ(GameMaster::MapId(), "Map_08");
    EXPECT_EQ(GameMaster::RoomKey(), "123456");
    EXPECT_EQ(GameMaster::BattleMode(), 3);
    EXPECT_EQ(GameMaster::FriendDrovikMode(), 1);
    EXPECT_EQ(GameMaster::CurrMissionid(), 104);
    EXPECT_FALSE(GameMaster::IsFirstRun());
    EXPECT_TRUE(GameMaster::IsShowUpdateVersion());
    EXPECT_TRUE(GameMaster::AdRewardIsLoaded());
    EXPECT_TRUE(GameMaster::LoggedToGameCenter());
    EXPECT_EQ(GameMaster::ItemIdRifleInUserTmp(), 1105);
    EXPECT_EQ(GameMaster::UUID(), "another-device");
    EXPECT_EQ(GameMaster::CurrLevelInfo().Level, 4);
    EXPECT_TRUE(store.WrittenKeys().empty());
}

// The cap looks at the level held, not at the new one. At 99 the step to 150 is accepted; from 150
// both a lower and a higher level are refused.
TEST_F(GameMasterTest, LevelCanReachOrPassOneHundredOnceThenStays) {
    auto hub = MakeHub();
    LoadAll();
    GameMaster::SetUserLevel(99);
    GameMaster::SetUserLevel(150);
    EXPECT_EQ(GameMaster::UserLevel(), 150);
    EXPECT_EQ(Reader().GetInt("user_level", 1), 150);
    // Clears the record of the load and of the two accepted levels, so that the last check sees
    // just what the refused calls wrote.
    store.ForgetWrites();
    GameMaster::SetUserLevel(10);
    GameMaster::SetUserLevel(151);
    EXPECT_EQ(GameMaster::UserLevel(), 150);
    EXPECT_TRUE(store.WrittenKeys().empty());
}

TEST_F(GameMasterTest, LoadUserDataWritesOnlyTheFilledInIdentity) {
    auto hub = MakeHub();
    // Given a value beforehand so that the 0 expected below proves that the load resets it.
    GameMaster::SetItemIdRifleInUserTmp(1107);
    GameMaster::LoadUserData();
    // Compares the whole set, so a load that also stored a default such as the coin count would
    // fail here.
    EXPECT_EQ(store.WrittenKeys(), (std::set<std::string>{"user_uuid", "user_name"}));
    EXPECT_EQ(GameMaster::UUID(), "device-1");
    EXPECT_EQ(Reader().GetString("user_uuid", ""), "device-1");
    const std::string name = GameMaster::UserName();
    // The number runs from 1000 to 9999, as its first digit can't be 0.
    EXPECT_TRUE(std::regex_match(name, std::regex("Player [1-9][0-9]{3}"))) << name;
    EXPECT_EQ(Reader().GetString("user_name", ""), name);
    EXPECT_EQ(GameMaster::ItemIdRifleInUserTmp(), 0);

    // With both filled in, a load writes nothing and keeps them.
    store.ForgetWrites();
    // The name is still in the store, since ForgetWrites drops just the record of writes. A new
    // hub has to read it from there, so a name generated afresh would show as a written key.
    hub.reset();
    auto again = MakeHub();
    GameMaster::LoadUserData();
    EXPECT_TRUE(store.WrittenKeys().empty());
    EXPECT_EQ(GameMaster::UserName(), name);
}

// The bonus flag is written by both loads, the start time just by the one that finds none stored.
TEST_F(GameMasterTest, LoadSettingParamsWritesTheBonusFlagAndAFirstStartTime) {
    {
        auto hub = MakeHub();
        GameMaster::LoadSettingParams();
        EXPECT_EQ(store.WrittenKeys(), (std::set<std::string>{"get_bonus_share_fb", "start_time_play_game"}));
        EXPECT_EQ(GameMaster::StartTimePlayGame(), kNow);
        // The fallback of -1 tells a stored 0 from a key that was not written.
        EXPECT_EQ(Reader().GetInt("get_bonus_share_fb", -1), 0);
    }
    store.ForgetWrites();
    Reader().SetString("start_time_play_game", "63800000000");
    // Reader writes through the same recording store, so its own write of the start time must be
    // forgotten, or it would look like one made by the load.
    store.ForgetWrites();
    auto hub = MakeHub();
    GameMaster::LoadSettingParams();
    EXPECT_EQ(store.WrittenKeys(), (std::set<std::string>{"get_bonus_share_fb"}));
    EXPECT_EQ(GameMaster::StartTimePlayGame(), 63800000000);
}

TEST_F(GameMasterTest, UnreadableStoredTimeLoadsAsZero) {
    // Stored through Reader, so the text itself reads back as valid and it is the conversion to a
    // number that fails. The load then takes 0 and logs the key.
    Reader().SetString("last_time_update_to_db", "yesterday");
    auto hub = MakeHub();
    LogCapture log;
    GameMaster::LoadSettingParams();
    EXPECT_EQ(GameMaster::LastTimeUpdateToDb(), 0);
    EXPECT_TRUE(log.Contains("last_time_update_to_db"));
}

// The record is found by level number, not by position: level 2 is ladder[1], with experience from
// 100 to 200 and 110 hit points.
TEST_F(GameMasterTest, LoadUserDataBuildsTheRecordOfTheLoadedLevel) {
    std::vector<LevelInfo> ladder(3);
    for (int i = 0; i < 3; ++i) {
        ladder[i].Level = i + 1;
        ladder[i].ExpStartLevel = i * 100;
        ladder[i].ExpNextLevel = (i + 1) * 100;
        ladder[i].HpMax = 100 + 10 * i;
    }
    const LevelInfoTable levels(ladder);
    // Stored before the load, which takes the level from the store and then looks up its record.
    Reader().SetInt("user_level", 2);
    auto hub = MakeHub(&levels);
    GameMaster::LoadUserData();
    EXPECT_EQ(GameMaster::CurrLevelInfo(), ladder[1]);
}

// Depends on the other tests having let go of their hubs. With none alive, a getter still answers
// with its default of 100, while the setter and the load do nothing to the store and errors are
// logged.
TEST_F(GameMasterTest, WithoutAHubReadsGiveDefaultsAndWritesAreDropped) {
    LogCapture log;
    EXPECT_EQ(GameMaster::UserCoin(), 100);
    GameMaster::SetUserCoin(5);
    GameMaster::LoadUserData();
    EXPECT_EQ(GameMaster::Prefs(), nullptr);
    EXPECT_TRUE(store.WrittenKeys().empty());
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(GameMasterTest, ControlLayoutStartsAtItsDefaultsAndIsSavedWholeInTableOrder) {
    struct ControlRow {
        MatchControl control;
        const char* keyPart;
        ControlPlacement stored;
        std::int32_t (*anchor)();
        std::int32_t (*x)();
        std::int32_t (*y)();
    };
// Builds the three getter names from one control name: Fire2 gives SettingControlFire2Anchor,
// SettingControlFire2X and SettingControlFire2Y.
#define CONTROL_ROW(Name, keyPart, a, x, y)                                                \
    {                                                                                      \
        MatchControl::Name, keyPart, {a, x, y}, &GameMaster::SettingControl##Name##Anchor, \
            &GameMaster::SettingControl##Name##X, &GameMaster::SettingControl##Name##Y     \
    }
    const ControlRow rows[] = {
        CONTROL_ROW(Fire2, "fire2", 1, 140, 415),         CONTROL_ROW(Joystick, "joystick", 1, 214, 223),
        CONTROL_ROW(RestoreHp, "restorehp", 2, -84, 495), CONTROL_ROW(Grenade, "grenade", 2, -93, 399),
        CONTROL_ROW(Fire1, "fire1", 2, -249, 224),        CONTROL_ROW(Jump, "jump", 2, -130, 88),
        CONTROL_ROW(MoveDown, "movedown", 2, -305, 70),   CONTROL_ROW(Reload, "reload", 2, -94, 288),
        CONTROL_ROW(Zoom, "zoom", 2, -227, 380),          CONTROL_ROW(HpBar, "hpbar", 1, 124, -25),
        CONTROL_ROW(ChatBtn, "chatbtn", 1, 95, -108),     CONTROL_ROW(ChatBox, "chatbox", 1, 332, -223),
        CONTROL_ROW(MiniMap, "minimap", 2, -132, -105),   CONTROL_ROW(UserCoin, "usercoin", 1, 320, -24),
    };
#undef CONTROL_ROW
    // An ASSERT ends the test here, so a table that has fallen out of step with the controls is
    // not used to fill the layout below.
    ASSERT_EQ(std::size(rows), kMatchControlCount);
    ControlLayout saved;
    {
        auto hub = MakeHub();
        // The defaults must be there before any load, and the check after LoadSettingParams shows
        // that an empty store leaves them as they are.
        for (const ControlRow& row : rows)
            EXPECT_EQ(GameMaster::SettingControl(row.control), row.stored) << row.keyPart;
        GameMaster::LoadSettingParams();
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const ControlRow& row = rows[i];
            SCOPED_TRACE(row.keyPart);
            EXPECT_EQ((ControlPlacement{row.anchor(), row.x(), row.y()}), row.stored);
            // Makes a placement that differs from the default: 3 - anchor swaps 1 and 2, x changes
            // sign and y moves by the row number. Joystick, row 1, goes from {1, 214, 223} to {2,
            // -214, 224}.
            saved[i] = {3 - row.stored.anchor, -row.stored.x, row.stored.y + static_cast<std::int32_t>(i)};
        }
        // LoadSettingParams has written keys of its own, which would otherwise add to the count
        // below. That count is 14 controls times anchor, x and y, which makes 42.
        store.ForgetWrites();
        GameMaster::SaveSettingControllerUI(saved);
        EXPECT_EQ(GameMaster::SettingControlLayout(), saved);
        EXPECT_EQ(store.WrittenKeys().size(), 42u);
        for (const ControlRow& row : rows) {
            const std::string key = std::string("setting_control_") + row.keyPart;
            // The layout is indexed by the control's enum value, so the expected placement is
            // looked up that way and not by row number. None of the saved numbers is 0, so the
            // fallback of 0 below can't hide a missing key.
            const ControlPlacement& expected = saved[static_cast<std::size_t>(row.control)];
            EXPECT_EQ(Reader().GetInt(key + "_anchor", 0), expected.anchor) << key;
            EXPECT_EQ(Reader().GetInt(key + "_x", 0), expected.x) << key;
            EXPECT_EQ(Reader().GetInt(key + "_y", 0), expected.y) << key;
        }
    }
    auto hub = MakeHub();
    GameMaster::LoadSettingParams();
    EXPECT_EQ(GameMaster::SettingControlLayout(), saved);
    // Checks two named getters against fixed numbers: Fire2's anchor is 3 - 1 = 2 and the coin
    // display's x is -320.
    EXPECT_EQ(GameMaster::SettingControlFire2Anchor(), 2);
    EXPECT_EQ(GameMaster::SettingControlUserCoinX(), -320);
}

TEST_F(GameMasterTest, LanguageComesFromTheStoredSettingElseTheSystem) {
    // Makes each file's single term spell out which file was asked for. The part after the first
    // underscore of "Data/Localize/language_france" is "france", so translating LANGUAGE shows the
    // language loaded.
    Localize::SetResourceLoader([](const std::string& path) -> std::optional<std::string> {
        return "LANGUAGE := " + path.substr(path.find('_') + 1);
    });
    {
        auto hub = MakeHub();
        GameMaster::LoadSettingParams();
        // Nothing is stored, so the setting is 0 and the system language decides. The choice is
        // also saved, so the next start finds 2 as a stored setting.
        GameMaster::ChooseAndLoadLanguage("French");
        EXPECT_EQ(GameMaster::SettingLanguage(), 2);
        EXPECT_EQ(Reader().GetInt("setting_language", 0), 2);
        EXPECT_EQ(Localize::translate("LANGUAGE"), "france");
    }
    Reader().SetInt("setting_language", 8);
    {
        auto hub = MakeHub();
        GameMaster::LoadSettingParams();
        // The stored 8 wins over the system's French.
        GameMaster::ChooseAndLoadLanguage("French");
        EXPECT_EQ(GameMaster::SettingLanguage(), 8);
        EXPECT_EQ(Localize::languageId(), 8);
        EXPECT_EQ(Localize::translate("LANGUAGE"), "russia");
    }
    // These lie just beyond the two ends of the index range. Both are treated like an unset
    // language: the system's Thai gives 12, which replaces the bad value in the store.
    for (const std::int32_t outOfRange : {-1, 13}) {
        Reader().SetInt("setting_language", outOfRange);
        auto hub = MakeHub();
        GameMaster::LoadSettingParams();
        GameMaster::ChooseAndLoadLanguage("th-TH");
        EXPECT_EQ(GameMaster::SettingLanguage(), 12) << outOfRange;
        EXPECT_EQ(Reader().GetInt("setting_language", 0), 12);
    }
    // The loader is static and would otherwise go on serving these made-up files to later tests.
    Localize::SetResourceLoader(nullptr);
}

}  // namespace
}  // namespace sf
