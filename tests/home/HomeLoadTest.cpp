// The home load against a real cloudd: its checks in their fixed order, the daily
// cloud sync (once a day), the level-up step, the trial end and the push token.
#include <gtest/gtest.h>

#include "HomeFixture.h"
#include "home/DailyRewardController.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"
#include "session/ProfileKeys.h"

namespace sf::test {
namespace {

TEST_F(HomeTest, TheLoadRunsItsChecksInOrderAndSyncsTheCloudOnceADay) {
    Launch();
    // Compared as a whole, so a missing, added or reordered check fails. The list is read as soon
    // as Launch returns; the seven-day reward check runs later and is looked for after another
    // second and a half.
    const std::vector<std::string> expected = {
        "Home check: name",           "Home check: version notice", "Home check: level-up",
        "Home check: cloud sync",     "Home check: push token",     "Home check: reminders",
        "Home check: rewarded video", "Home check: blocked user",   "Home check: daily missions",
        "Home check: gun trial end",  "Home check: rate prompt"};
    EXPECT_EQ(LinesStartingWith("Home check: "), expected);
    EXPECT_TRUE(IsShown("CreateNameUI")) << "a random name asks for a real one";
    EXPECT_EQ(Text("txtUserCoin"), std::to_string(GameMaster::UserCoin()));
    EXPECT_EQ(Text("txtUserLevel"), "1");
    RunFor(1.5);
    EXPECT_EQ(LinesStartingWith("Home check: ").back(), "Home check: seven-day reward");

    // Asks cloudd itself and steps frames until it answers, so this is the stored record and not
    // the game's own copy.
    const auto first = CloudRecord();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->contains("coin")) << first->dump() << "\n" << testing::PrintToString(log.Errors());
    const std::int32_t syncedCoins = (*first)["coin"].get<std::int32_t>();
    EXPECT_EQ(syncedCoins, GameMaster::UserCoin());
    EXPECT_TRUE(first->contains("last_login"));

    // Same day: a second load sends no second update.
    GameMaster::SetUserCoin(syncedCoins + 555);
    // The raised balance survives in the preference file, so a sync on this load would send it.
    // Settle gives such a write a second to arrive; without it the old value could simply have
    // been read too early.
    Launch();
    Settle();
    EXPECT_EQ((*CloudRecord())["coin"].get<std::int32_t>(), syncedCoins);

    // The next day the new balance goes up with the sync.
    localNow += kDay;
    // Only the local clock has moved, by 86400 seconds, and that is enough for the held-back 555
    // coins to go up.
    Launch();
    Settle();
    EXPECT_EQ((*CloudRecord())["coin"].get<std::int32_t>(), syncedCoins + 555);
}

TEST_F(HomeTest, ALevelUpOpensItsPanelAndPaysTheBonusWhenClosed) {
    Launch();
    // Copied before the level-up, because the bonus paid is that of the level being left, not of
    // the one reached.
    const LevelInfo first = GameMaster::CurrLevelInfo();
    // Experience exactly equal to the threshold is enough. The level-up is a step of the load, so
    // it takes the relaunch below to happen.
    GameMaster::SetUserExp(first.ExpNextLevel);
    const std::int32_t coins = GameMaster::UserCoin();
    Launch();
    EXPECT_EQ(GameMaster::UserLevel(), 2);
    EXPECT_TRUE(IsShown("LevelUpUI"));
    EXPECT_FALSE(IsShown("MainUI"));
    EXPECT_EQ(Text("txtBonusLevelUp"), std::to_string(first.BonusLevelUp));
    EXPECT_EQ(GameMaster::UserCoin(), coins) << "the bonus waits for the panel to close";
    const auto events = analytics.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "LEVEL_UP_2"), events.end());
    ASSERT_TRUE(ClickButton(*engine, "btnCloseLevelUp"));
    EXPECT_EQ(GameMaster::UserCoin(), coins + first.BonusLevelUp);
    EXPECT_TRUE(IsShown("MainUI"));
    // The coins fly to the top bar and its counter counts up to the balance.
    EXPECT_TRUE(
        RunUntil([this] { return home().flyingCoinCount() == 0 && home().pendingCoinCount() == 0; }, 10));
    // The balance gets the full bonus, but the counter adds up what the sprites carry, and the
    // split drops a remainder: 75 coins fly as 37 sprites worth 2, which shows 74. The expected
    // text is therefore built from the split and not from the bonus.
    const CoinSplit split = SplitCoins(first.BonusLevelUp);
    EXPECT_EQ(Text("txtUserCoin"), std::to_string(coins + split.count * split.value));
}

TEST_F(HomeTest, AtLevelOneHundredTheLevelUpNeitherShowsNorPays) {
    Launch();
    GameMaster::SetUserLevel(100);
    // The level and its info are stored separately and must be set together. This also has to come
    // before the next line, which reads the threshold from the current info.
    GameMaster::SetCurrLevelInfo(GameMaster::GetLevelInfo(100));
    // Far above the threshold, so nothing but the level limit can hold the level-up back.
    GameMaster::SetUserExp(GameMaster::CurrLevelInfo().ExpNextLevel + 100000);
    const std::int32_t coins = GameMaster::UserCoin();
    // The second load would reveal a first one that had quietly changed the level or the balance.
    for (int load = 0; load < 2; ++load) {
        Launch();
        EXPECT_FALSE(IsShown("LevelUpUI"));
        EXPECT_EQ(GameMaster::UserLevel(), 100);
        EXPECT_EQ(GameMaster::UserCoin(), coins);
    }
}

TEST_F(HomeTest, TheTrialEndGivesBackOnlyTheLoanedRifle) {
    Launch();
    struct Case {
        std::int32_t rifleInUse;
        std::int32_t expectedAfter;
    };
    // With the loaned 1109 in use, the end of the trial falls back to 1101; with 1101 already in
    // use, nothing changes. The panel opens in both cases.
    for (const Case& c : {Case{1109, 1101}, Case{1101, 1101}}) {
        GameMaster::SetFreeTrialGunId(1109);
        // A countdown of 0 with a trial rifle still set is what makes the next load end the trial.
        // That load clears the trial id, so each round has to set both again.
        GameMaster::SetFreeGunTrialCountdown(0);
        GameMaster::SetItemIdRifleInUser(c.rifleInUse);
        Launch();
        EXPECT_TRUE(IsShown("PanelFreeTrialGunEnd"));
        EXPECT_TRUE(IsShown("GroupGun1"));
        EXPECT_EQ(GameMaster::ItemIdRifleInUser(), c.expectedAfter) << c.rifleInUse;
        EXPECT_EQ(GameMaster::FreeTrialGunId(), 0);
    }
    // A rifle of the player's own choosing stays in use after the loan ends.
    GameMaster::AddItemToListUserItem(1102, 1);
    GameMaster::SetItemIdRifleInUser(1102);
    GameMaster::SetFreeTrialGunId(1109);
    GameMaster::SetFreeGunTrialCountdown(0);
    Launch();
    // The trial ended here too, yet 1102 stays: only a rifle in use that is the loaned one gets
    // replaced.
    EXPECT_EQ(GameMaster::ItemIdRifleInUser(), 1102);
}

TEST_F(HomeTest, ThePushTokenIsSavedOnlyForAKnownUser) {
    Launch();
    // The relay issues the token and writes it into the record; the stream opens with it.
    ASSERT_TRUE(RunUntil([this] { return client->pushStream().IsConnected(); }, 10));
    // Belongs to the hub of this launch. Launch destroys that hub, so the check after the relaunch
    // asks GameMaster for the preferences again.
    CheckedPrefs& prefs = *GameMaster::Prefs();
    const std::string issued = prefs.GetString(kPushToken.key, "");
    ASSERT_FALSE(issued.empty());
    // The key ends in the build number, so the mark says that this build has its token and another
    // build would look under a different key.
    EXPECT_EQ(prefs.GetInt(std::string(kPushTokenVersionPrefix) + std::to_string(GameMaster::APP_VERSION_BUILD), 0), 1);
    const auto record = CloudRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["push_token"], issued);

    // The next start keeps this build's token and opens the stream with it again.
    Launch();
    ASSERT_TRUE(RunUntil([this] { return client->pushStream().IsConnected(); }, 10));
    EXPECT_EQ(GameMaster::Prefs()->GetString(kPushToken.key, ""), issued);
    EXPECT_EQ((*CloudRecord())["push_token"], issued);

    // Kept to be put back, because CloudRecord looks the record up by the current user id.
    const std::string userId = GameMaster::UserId();
    GameMaster::SetUserId("");
    // Clears the load's lines, so the message found below can only come from this call.
    log.Clear();
    GameMaster::SavePushTokenToServer("token-two");
    Settle();
    EXPECT_TRUE(log.Contains("SavePushTokenToServer: no user id"));
    // Must come before the record is read. The record still holding the issued token shows that
    // "token-two" was not written.
    GameMaster::SetUserId(userId);
    EXPECT_EQ((*CloudRecord())["push_token"], issued);
}

TEST_F(HomeTest, EachRewardKindPaysWhatItShould) {
    Launch();
    struct Case {
        const char* button;  // or null: asked through CallShowRewardAds
        int kind;
        std::int32_t coins;
        const char* event;
    };
    // Kinds 1 to 3 pay 15 coins and report an event. Kinds 4, 11 and 22 run through the same steps
    // but add no coins here.
    const Case cases[] = {{"btnWatchAdsOnShop", 1, 15, "view_reward_ad_shop"},
                          {"btnWatchAdsNotEnoughCoin", 2, 15, "view_reward_ad_armory"},
                          {"btnWatchAdsOnHome", 3, 15, "view_reward_ad_armory"},
                          {nullptr, 4, 0, nullptr},
                          {nullptr, 11, 0, nullptr},
                          {nullptr, 22, 0, nullptr}};
    for (const Case& c : cases) {
        // Read again in each round, because the payments of earlier rounds stay in the balance.
        const std::int32_t before = GameMaster::UserCoin();
        if (c.button != nullptr) {
            // Buttons in closed panels are pressed as their handlers.
            if (c.kind == 1) home().OnClickWatchAdsOnShop();
            if (c.kind == 2) home().OnClickWatchAdsOnArmory();
            if (c.kind == 3) {
                ASSERT_TRUE(ClickButton(*engine, c.button));
            }
        } else if (c.kind == 4) {
            // Kind 4 has no button in the table either, but it goes through its own handler, which
            // sets the kind checked below.
            home().OnClickWatchAdsForFsOnBattle();
        } else {
            home().CallShowRewardAds(c.kind);
        }
        EXPECT_EQ(home().typeWatchRewardAds, c.kind);
        ads.Finish(true);
        EXPECT_EQ(GameMaster::UserCoin(), before + c.coins) << "kind " << c.kind;
        // Back to 0 once the video is over, so a finished request leaves no kind behind for the
        // next one.
        EXPECT_EQ(home().typeWatchRewardAds, 0);
        EXPECT_TRUE(GameMaster::AdRewardIsLoaded()) << "the next video is loaded at once";
        if (c.event != nullptr) {
            const auto events = analytics.Events();
            EXPECT_NE(std::find(events.begin(), events.end(), c.event), events.end()) << c.event;
        }
    }
    // Kinds 11 and 22 with nothing to double pay nothing (HomeDailyTest pays them).

    // A skipped video pays nothing; with no video loaded the reload panel opens.
    const std::int32_t before = GameMaster::UserCoin();
    home().CallShowRewardAds(1);
    ads.Finish(false);
    EXPECT_EQ(GameMaster::UserCoin(), before);
    // The scripted ads would still fill a request; it is the hub's flag that decides whether a
    // video is shown or the reload panel opens.
    GameMaster::SetAdRewardIsLoaded(false);
    home().CallShowRewardAds(1);
    EXPECT_TRUE(IsShown("PanelReloadRewardAds"));
}

TEST_F(HomeTest, CoinFlightsSplitTheGainAndCountUpTheTopBar) {
    // Up to 50 coins each one gets its own sprite. Above that fewer sprites carry more, rounded
    // down: 51 becomes 25 worth 2, or 50 in all, and 1001 becomes 25 worth 40, or 1000.
    EXPECT_EQ(SplitCoins(50).count, 50);
    EXPECT_EQ(SplitCoins(51).count, 25);
    EXPECT_EQ(SplitCoins(51).value, 2);
    EXPECT_EQ(SplitCoins(1001).count, 25);
    EXPECT_EQ(SplitCoins(1001).value, 40);
    Launch();
    const std::int32_t before = GameMaster::UserCoin();
    home().UpdateUserCoinEffect2(75);
    // The balance takes all 75 at once; only the counter on the top bar waits for the sprites.
    EXPECT_EQ(GameMaster::UserCoin(), before + 75);
    EXPECT_TRUE(
        RunUntil([this] { return home().flyingCoinCount() == 0 && home().pendingCoinCount() == 0; }, 10));
    EXPECT_EQ(Text("txtUserCoin"), std::to_string(before + 74)) << "37 sprites worth 2";
}

TEST_F(HomeTest, CoinsFlyingUpAreMoveFsSpritesThatCreditNothing) {
    Launch();
    RunFor(0.1);
    const std::int32_t before = GameMaster::UserCoin();
    home().UpdateUserCoinEffect3(6);
    EXPECT_EQ(GameMaster::UserCoin(), before + 6) << "the balance is raised at once";
    // Long enough for sprites to have appeared and short enough that they are still in flight, so
    // their type can be checked.
    RunFor(0.2);
    EXPECT_FALSE(engine->FindObjectsOfType<MoveFs>().empty());
    EXPECT_TRUE(engine->FindObjectsOfType<MoveCoin>().empty());
    EXPECT_TRUE(
        RunUntil([this] { return home().flyingCoinCount() == 0 && home().pendingCoinCount() == 0; }, 10));
    // The counter ends at the raised balance. If landing sprites counted as they do in the other
    // flight, it would pass it.
    EXPECT_EQ(Text("txtUserCoin"), std::to_string(before + 6)) << "landing fly-up coins add nothing more";
}

TEST_F(HomeTest, TheMissionsButtonOpensTheOfflineBoardAndClosingItComesBackHome) {
    Launch();
    EXPECT_FALSE(IsShown("MissionUI"));
    // The board replaces both the main screen and the player's figure position, and the back
    // button must restore the two together.
    ASSERT_TRUE(ClickButton(*engine, "btnZombie"));
    EXPECT_TRUE(IsShown("MissionUI"));
    EXPECT_FALSE(IsShown("MainUI"));
    EXPECT_FALSE(IsShown("PlayerPos"));
    EXPECT_EQ(home().OpenZombieMode(), 1);
    RunFor(0.1);
    ASSERT_TRUE(ClickButton(*engine, "btnBack"));
    RunFor(0.1);
    EXPECT_FALSE(IsShown("MissionUI"));
    EXPECT_TRUE(IsShown("MainUI"));
    EXPECT_TRUE(IsShown("PlayerPos"));
}

TEST_F(HomeTest, ANameIsSavedOnlyWhenLongEnoughAndClean) {
    Launch();
    ASSERT_TRUE(IsShown("CreateNameUI"));
    TextInput* input = engine->Find("inputNewName", true)->GetComponent<TextInput>();
    // The first name is five characters long but only two without its spaces. The other two hold a
    // refused word inside a longer text and in capitals. A refusal leaves the panel open, so the
    // next name goes into the same input.
    for (const char* refused : {"  ab ", "xXshitXx", "ADMIN of all"}) {
        input->SetText(refused);
        ASSERT_TRUE(ClickButton(*engine, "btnSaveName"));
        EXPECT_TRUE(IsShown("CreateNameUI")) << refused;
        EXPECT_TRUE(IsShown("lblNameError")) << refused;
    }
    input->SetText("  Night Owl ");
    ASSERT_TRUE(ClickButton(*engine, "btnSaveName"));
    EXPECT_FALSE(IsShown("CreateNameUI"));
    EXPECT_EQ(GameMaster::UserName(), "Night Owl");
    // The name is sent without waiting for an answer, so the record is read only after the write
    // has had time to arrive.
    Settle();
    const auto record = CloudRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["name"], "Night Owl");
    // The search copy is in lower case, while the name itself keeps its capitals and loses only
    // the outer spaces.
    EXPECT_EQ((*record)["name_search"], "night owl");
    Launch();
    EXPECT_FALSE(IsShown("CreateNameUI")) << "a chosen name is not asked for again";
}

TEST_F(HomeTest, TheFirstDayRewardAndTheRatePromptOpenWhenTheirCountersSaySo) {
    Launch();
    RunFor(1.5);
    EXPECT_FALSE(IsShown("PanelDailyReward")) << "no first-day reward before a match was left";
    // 1 stands for a first match that has been left. Opening the panel moves it on to 2 even
    // without a claim, which is what keeps the first day from opening again.
    GameMaster::SetFirstDailyReward(1);
    GameMaster::SetNumberCheckReviewRate(4);
    Launch();
    // The rate prompt is one of the load's own checks, so it is open when Launch returns, while
    // the reward panel needs the extra wait.
    EXPECT_TRUE(IsShown("PanelRateApp"));
    RunFor(1.5);
    EXPECT_TRUE(IsShown("PanelDailyReward"));
    EXPECT_EQ(home().dailyRewardPanel()->rewardNumberDay, 1);
    EXPECT_EQ(GameMaster::FirstDailyReward(), 2);
    ASSERT_TRUE(ClickButton(*engine, "btnNeverRateApp"));
    EXPECT_EQ(GameMaster::HaveShowReviewRate(), 1);
    Launch();
    RunFor(1.5);
    EXPECT_FALSE(IsShown("PanelRateApp"));
    EXPECT_FALSE(IsShown("PanelDailyReward")) << "the first day opens once";
}

TEST_F(HomeTest, OnAWideScreenTheEdgeGroupsMoveInwards) {
    // Must be set before Launch, which hands the size to the device before the home is built.
    screen = {2520, 1080};  // 21:9
    Launch();
    const auto x = [this](const char* group) {
        return engine->Find(group, true)->GetComponent<RectTransform>()->anchoredPosition().x;
    };
    // Inwards means a positive x for the groups on the left edge and a negative one for those on
    // the right.
    EXPECT_EQ(x("GroupTopLeft"), 50);
    EXPECT_EQ(x("GroupBottomLeft"), 50);
    EXPECT_EQ(x("ArmoryCenterLeft"), 50);
    EXPECT_EQ(x("GroupBottomRight"), -50);
    EXPECT_EQ(x("GroupTopCoin"), -50);
}

TEST_F(HomeTest, AnOldBuildIsToldToUpdateAndABuildBelowTheForcedOneCannotGoOn) {
    remoteValues = {{"notice_update_version", "132"}};
    Launch();
    EXPECT_TRUE(IsShown("PanelForceUpdateUI"));
    EXPECT_TRUE(IsShown("btnUpdateLater"));
    EXPECT_FALSE(IsShown("btnUpdate2"));
    ASSERT_TRUE(ClickButton(*engine, "btnUpdateLater"));
    EXPECT_TRUE(IsShown("MainUI"));

    // Replaces the whole set of values, so the notice from the first half is gone. The number is
    // the same, and only the key turns an update that can wait into one that blocks the main
    // screen.
    remoteValues = {{"force_update_version", "132"}};
    Launch();
    EXPECT_TRUE(IsShown("PanelForceUpdateUI"));
    EXPECT_FALSE(IsShown("btnUpdateLater"));
    EXPECT_FALSE(IsShown("btnUpdate1"));
    EXPECT_TRUE(IsShown("btnUpdate2"));
    EXPECT_FALSE(IsShown("MainUI"));
    ASSERT_TRUE(ClickButton(*engine, "btnUpdate2"));
    // The device outlives the relaunch and keeps its list, so a size of 1 also shows that choosing
    // to update later opened no address.
    EXPECT_EQ(device.OpenedAddresses().size(), 1u);
}

}  // namespace
}  // namespace sf::test
