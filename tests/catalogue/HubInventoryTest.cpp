// The hub's forwards: they act on the live hub's profile, so the slots, coins and
// level the screens read change with the inventory and progression rules.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "base/Log.h"
#include "session/GameMaster.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"

namespace sf {
namespace {

// The tests call static GameMaster functions, which act on the live hub. The members are built
// before the constructor body runs, so the hub already exists when the load calls there are made.
class HubInventoryTest : public ::testing::Test {
protected:
    HubInventoryTest() {
        GameMaster::LoadUserData();
        GameMaster::LoadItemInfo();
        GameMaster::LoadListUserItem();
        GameMaster::LoadListItemUnlockByAds();
        GameMaster::LoadListItemFreeTrial();
        GameMaster::LoadListItemFreeTrialUnlock();
    }

    // The store and the level table must be declared before the hub, which is given both. Members
    // are destroyed in reverse order, so they also outlive it.
    test::RefusingStore store;
    const LevelInfoTable levels = LevelInfoTable::Load(DefaultLevelDirectory());
    // The fixed seed makes the hub draw the same skins in each run.
    GameMaster hub{store, GameMasterServices{.deviceId = "device-1",
                                             .secrets = test::MakeProfileTestSecrets(),
                                             .randomSeed = 9,
                                             .levelTable = &levels}};
};

TEST_F(HubInventoryTest, AFreshProfileOwnsTheStartersWithTheDrawnSkinsInItsSlots) {
    EXPECT_FALSE(GameMaster::ListItemInfo().IsEmpty()) << "the shipped catalogue";
    for (const std::int32_t id : {1101, 1201, 1301, 1401, 2101})
        EXPECT_TRUE(GameMaster::CheckItemHave(id)) << id;
    EXPECT_TRUE(GameMaster::CheckItemHave(GameMaster::ItemIdPolicerInUser()));
    EXPECT_TRUE(GameMaster::CheckItemHave(GameMaster::ItemIdGangterInUser()));
    // The drawn skin must also be in the saved preferences, not just in the hub's memory.
    EXPECT_EQ(GameMaster::Prefs()->GetInt(kItemIdPolicerInUse.key, 0), GameMaster::ItemIdPolicerInUser());
    EXPECT_EQ(GameMaster::FindBestRifle(), 1101);
}

TEST_F(HubInventoryTest, BuyingAndUpgradingChangeTheHubsCoins) {
    const std::int32_t price = GameMaster::GetItemInfo(1102, 1).Price;
    // Makes sure the first purchase can only fail for lack of coins.
    ASSERT_GT(price, GameMaster::UserCoin());
    EXPECT_EQ(GameMaster::BuyItem(1102), PurchaseResult::NotEnoughCoin);
    // Leaves exactly 1000 after the purchase, so the cost of the upgrade shows up on its own
    // below.
    GameMaster::SetUserCoin(price + 1000);
    EXPECT_EQ(GameMaster::BuyItem(1102), PurchaseResult::Done);
    EXPECT_EQ(GameMaster::UserCoin(), 1000);
    EXPECT_EQ(GameMaster::UpgradeItem(1102), PurchaseResult::Done);
    EXPECT_EQ(GameMaster::CheckItemLevel(1102), 2);
    // The upgrade is charged from the record of the level being left, here level 1.
    EXPECT_EQ(GameMaster::UserCoin(), 1000 - GameMaster::GetItemInfo(1102, 1).PriceUpgrade);
    // The default of -1 cannot pass for a real balance, so a missing key fails the check.
    EXPECT_EQ(GameMaster::Prefs()->GetInt(kUserCoin.key, -1), GameMaster::UserCoin());
}

TEST_F(HubInventoryTest, TheEndOfATrialPutsTheBestOwnedRifleInTheSlotAndTheMatchRifle) {
    ASSERT_TRUE(GameMaster::StartFreeTrial(1111, 86400 * 1000));
    // Both slots hold the trial rifle, because ending the trial has to replace it in each. The
    // profile owns 1101 as its best rifle, so that is what both should get.
    GameMaster::SetItemIdRifleInUser(1111);
    GameMaster::SetItemIdRifleInUserTmp(1111);
    GameMaster::EndFreeTrialOfRifleInUse();
    EXPECT_EQ(GameMaster::ItemIdRifleInUser(), 1101);
    EXPECT_EQ(GameMaster::ItemIdRifleInUserTmp(), 1101);
    EXPECT_EQ(GameMaster::GetItemFreeTrialUnlock(1111), 0);
}

TEST_F(HubInventoryTest, ALevelUpRaisesTheLevelPaysTheBonusAndTakesTheNewRecord) {
    const LevelInfo first = GameMaster::CurrLevelInfo();
    ASSERT_EQ(first.Level, 1);
    // Reaching the threshold exactly is enough to level up.
    GameMaster::SetUserExp(first.ExpNextLevel);
    // Read before the level-up, so the difference afterwards is the bonus alone. The bonus comes
    // from the record of the level just finished.
    const std::int32_t coins = GameMaster::UserCoin();
    EXPECT_TRUE(GameMaster::CheckLevelUp());
    EXPECT_EQ(GameMaster::UserLevel(), 2);
    EXPECT_EQ(GameMaster::UserCoin(), coins + first.BonusLevelUp);
    EXPECT_EQ(GameMaster::CurrLevelInfo(), levels.GetLevelInfo(2));
    // The experience now stands at the start of level 2, so a second call must not raise the level
    // or pay again.
    EXPECT_FALSE(GameMaster::CheckLevelUp());
}

TEST_F(HubInventoryTest, ALevelPastTheLastFileKeepsTheLastLevelsHitPointsAndSpeed) {
    // A restored cloud record may carry any level the setter takes below 100.
    const LevelInfo last = levels.GetLevelInfo(levels.GetHighestLevel());
    ASSERT_GT(last.HpMax, 0);
    // The first level without a file, and one far beyond it.
    for (const std::int32_t level : {levels.GetHighestLevel() + 1, 150}) {
        // Clears the store and reloads, so the second round starts from a fresh profile and not
        // from the first round's level.
        store.DeleteAll();
        GameMaster::LoadUserData();
        GameMaster::SetUserLevel(level);
        // Loading again takes the level from the saved data, which is the path a restored record
        // follows.
        GameMaster::LoadUserData();
        const LevelInfo current = GameMaster::CurrLevelInfo();
        EXPECT_EQ(current.Level, level);
        EXPECT_EQ(current.HpMax, last.HpMax) << level;
        EXPECT_EQ(current.Speed, last.Speed) << level;
        EXPECT_EQ(current.ExpNextLevel, last.ExpNextLevel) << level;
    }
}

// The fixture hands the hub no remote configuration and no ads, so each getter has to return its
// built-in fallback.
TEST_F(HubInventoryTest, WithoutTheRemoteWrapperOrAdsEveryValueIsTheNotReadyOne) {
    EXPECT_EQ(GameMaster::GetRemoteConfigBonusKill(), 1);
    EXPECT_EQ(GameMaster::GetRemoteConfigBonusHeadshot(), 1);
    EXPECT_EQ(GameMaster::GetTimeOfBattle(), 215);
    EXPECT_EQ(GameMaster::GetEnableSendLocalPush(), 1);
    EXPECT_EQ(GameMaster::GetRemoteConfigGetShowFullAdsAfterCount(), 0);
    LogCapture log;
    // Without ads this call must leave a log line and return normally.
    GameMaster::CountAdOccasion();
    EXPECT_TRUE(log.Contains("ads were not initialised"));
}

}  // namespace
}  // namespace sf
