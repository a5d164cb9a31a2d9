/*
 * Runs the inventory against a small hand-written catalogue and a preference store held in memory,
 * checking both what it answers and the exact text it leaves behind. The fixture stacks a store
 * that can refuse writes, the checked preferences, the parsed catalogue and the inventory under
 * test. A test usually seeds a list by writing its key, calls the matching load, acts, then
 * compares memory, stored text and a second inventory opened over the same preferences. Seeding
 * has to come before the load, because the load is what brings the stored list into memory.
 */
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "base/Log.h"
#include "session/Inventory.h"
#include "session/ItemDataReader.h"
#include "session/ProfileKeys.h"

namespace sf {
namespace {

// The numbers are chosen for the cases below. Rifles 1101 and 1104 tie at 20 damage on level 1,
// and 1101 pulls ahead with 22 on level 2. A NextLevel equal to the record's own Level ends a
// chain, as on 1101 level 3 and 1104 level 1. Of these items just 1105 has HaveTrial. Changing a
// price or a damage value here shifts the expected results of several tests.
constexpr std::string_view kCatalogue =
    "id=1101#Level=1#Price=0#Damage=20#FireRate=600#BulletNumber=30#PriceUpgrade=100#NextLevel=2\n"
    "id=1101#Level=2#Price=0#Damage=22#FireRate=600#BulletNumber=30#PriceUpgrade=200#NextLevel=3\n"
    "id=1101#Level=3#Price=0#Damage=24#FireRate=600#BulletNumber=30#NextLevel=3\n"
    "id=1104#Level=1#Price=500#Damage=20#FireRate=800#BulletNumber=35#NextLevel=1\n"
    "id=1105#Level=1#Price=900#Damage=26#FireRate=600#BulletNumber=30#NextLevel=1#HaveTrial=1\n"
    "id=1201#Level=1#Price=0#Damage=60#FireRate=70#BulletNumber=6#NextLevel=1\n"
    "id=2201#Level=1#Price=150#RestoreHp=30#Cooldown=30#NextLevel=1\n";

constexpr std::int64_t kDay = 24 * 60 * 60;
// The remainder is 28800, so this is 63899971200, an exact multiple of kDay. Adding kDay therefore
// lands exactly on the next day's start.
constexpr std::int64_t kMonday = 63900000000 - 63900000000 % kDay;  // a local day start

class InventoryTest : public ::testing::Test {
protected:
    // A fresh inventory over the same store, as after a restart.
    Inventory Reopened() {
        // It shares prefs with the fixture's inventory but none of its memory, so a value read
        // from it must have been saved. All four lists are loaded here so that a test can ask for
        // any of them.
        Inventory reopened(prefs, catalogue, 11);
        reopened.LoadListUserItem();
        reopened.LoadListItemUnlockByAds();
        reopened.LoadListItemFreeTrial();
        reopened.LoadListItemFreeTrialUnlock();
        return reopened;
    }
    std::string Stored(std::string_view key) const { return prefs.GetString(key, "<none>"); }

    // Members are built from top to bottom: prefs needs the store, and the inventory needs prefs
    // and the catalogue. Keep this order.
    test::RefusingStore store;
    CheckedPrefs prefs{store, "device-1", test::MakeProfileTestSecrets(), 3};
    const ItemCatalogue catalogue = ParseItemInfo(kCatalogue, "test");
    Inventory inventory{prefs, catalogue, 5};
};

TEST_F(InventoryTest, AnEmptyProfileGetsTheStarterListAndTwoDrawnSkinsInItsSlots) {
    // A filled result means the profile was empty and two skins were drawn. A profile that already
    // has a list gives an empty result, as the next test shows.
    const std::optional<StarterSkins> skins = inventory.LoadListUserItem();
    ASSERT_TRUE(skins);
    // Both draws must stay within eight ids per team, although the shipped catalogue is expected
    // to hold ten.
    EXPECT_GE(skins->policer, 3101);
    EXPECT_LE(skins->policer, 3108);
    EXPECT_GE(skins->gangter, 3201);
    EXPECT_LE(skins->gangter, 3208);
    // The stored form is id:level pairs joined by commas, in the order they were added, with the
    // two skins last. Several of these ids are absent from kCatalogue, so owning an item does not
    // depend on its having a record.
    EXPECT_EQ(Stored(kListUserItem.key), "1101:1,1201:1,1301:1,1401:1,2101:1," +
                                             std::to_string(skins->policer) + ":1," +
                                             std::to_string(skins->gangter) + ":1");
    EXPECT_EQ(prefs.GetInt(kItemIdPolicerInUse.key, 0), skins->policer);
    EXPECT_EQ(prefs.GetInt(kItemIdGangterInUse.key, 0), skins->gangter);
    EXPECT_TRUE(inventory.CheckItemHave(skins->gangter));
    EXPECT_TRUE(inventory.CheckItemHave(1401));

    Inventory reopened = Reopened();
    EXPECT_EQ(reopened.ListItemUser(), inventory.ListItemUser()) << "nothing is drawn again";
}

TEST_F(InventoryTest, ARestoredListWithoutSkinsLeavesTheSkinSlotsAsTheyWere) {
    prefs.SetInt(kItemIdPolicerInUse.key, 3105);
    prefs.SetString(kListUserItem.key, "1101:1,1201:1,1301:1,1401:1,2101:1");
    EXPECT_FALSE(inventory.LoadListUserItem());
    // 3105 is not in the restored list and still stays in the slot. The other slot reads back the
    // default -1, which shows that loading did not write it.
    EXPECT_EQ(prefs.GetInt(kItemIdPolicerInUse.key, 0), 3105);
    EXPECT_EQ(prefs.GetInt(kItemIdGangterInUse.key, -1), -1);
    EXPECT_EQ(inventory.ListItemUser().Size(), 5u);
}

TEST_F(InventoryTest, AdditionsNeverLowerAnOwnedLevel) {
    prefs.SetString(kListUserItem.key, "1101:3,1104:0");
    inventory.LoadListUserItem();
    inventory.AddItemToListUserItem(1101, 1);
    // Adding at level 1 keeps the stored 3, while further down the same call lifts 1104 from 0 to
    // 1.
    EXPECT_EQ(inventory.CheckItemLevel(1101), 3);
    EXPECT_FALSE(inventory.CheckItemHave(1104)) << "0 counts as not owned";
    EXPECT_EQ(inventory.CheckItemLevel(1104), 0) << "the stored level when present";
    EXPECT_EQ(inventory.CheckItemLevel(1201), 1) << "not owned reads as level 1";
    inventory.AddItemToListUserItem(1104, 1);
    EXPECT_TRUE(inventory.CheckItemHave(1104));
    EXPECT_EQ(Stored(kListUserItem.key), "1101:3,1104:1");

    // The NotSave calls change the list in memory only, which lets several additions share one
    // save. Known items keep their place in the text and new ones go to the end.
    inventory.AddItemToListUserItemNotSave(2201, 1);
    inventory.AddItemToListUserItemNotSave(1201, 2);
    EXPECT_EQ(Stored(kListUserItem.key), "1101:3,1104:1") << "not saved yet";
    inventory.CallSaveListUserItem();
    EXPECT_EQ(Stored(kListUserItem.key), "1101:3,1104:1,2201:1,1201:2");

    inventory.UpgradeLevelItem(1101, 2);
    EXPECT_EQ(inventory.CheckItemLevel(1101), 2) << "an explicit upgrade sets the level";
}

TEST_F(InventoryTest, TheBestRifleHasTheMostDamageAtItsOwnedLevelAndTheEarlierWinsATie) {
    prefs.SetString(kListUserItem.key, "1201:1,1104:1,1101:1");
    inventory.LoadListUserItem();
    // 1201 has 60 damage against 20 for the rifles, so the kind must be tested before the damage.
    // The tie is settled by the order of the owned list, not by the smaller id.
    EXPECT_EQ(inventory.FindBestRifle(), 1104) << "shotguns are skipped; 1104 comes before 1101";
    inventory.UpgradeLevelItem(1101, 2);
    // 1101 now counts with the 22 damage of its level 2 record, which beats 20.
    EXPECT_EQ(inventory.FindBestRifle(), 1101);
    inventory.UpgradeLevelItem(1101, 0);
    EXPECT_EQ(inventory.FindBestRifle(), 1104);
    inventory.UpgradeLevelItem(1104, 0);
    EXPECT_EQ(inventory.FindBestRifle(), 0) << "entries at level 0 are not owned";

    prefs.SetString(kListUserItem.key, "1201:1,2201:1");
    inventory.LoadListUserItem();
    EXPECT_EQ(inventory.FindBestRifle(), 0);
}

TEST_F(InventoryTest, BuyingPaysAndStoresTogether) {
    prefs.SetString(kListUserItem.key, "1101:1");
    inventory.LoadListUserItem();
    std::int32_t coins = 499;
    // The price is 500, so 499 is one coin short. The refusal must leave the coins, the list and
    // the stored text alone.
    EXPECT_EQ(inventory.BuyItem(1104, coins), PurchaseResult::NotEnoughCoin);
    EXPECT_EQ(coins, 499);
    EXPECT_FALSE(inventory.CheckItemHave(1104));
    EXPECT_EQ(Stored(kListUserItem.key), "1101:1");

    coins = 700;
    EXPECT_EQ(inventory.BuyItem(1104, coins), PurchaseResult::Done);
    EXPECT_EQ(coins, 200);
    EXPECT_EQ(prefs.GetInt(kUserCoin.key, -1), 200);
    EXPECT_EQ(Reopened().CheckItemLevel(1104), 1);

    // With 200 coins left the price of 500 is out of reach too, so this answer shows that
    // ownership is checked before the price.
    EXPECT_EQ(inventory.BuyItem(1104, coins), PurchaseResult::AlreadyOwned);
    EXPECT_EQ(inventory.BuyItem(1999, coins), PurchaseResult::UnknownItem);
    EXPECT_EQ(coins, 200);
}

TEST_F(InventoryTest, APurchaseTheStoreRefusesIsNeitherPaidNorStored) {
    prefs.SetString(kListUserItem.key, "1101:1");
    prefs.SetInt(kUserCoin.key, 2000);
    inventory.LoadListUserItem();
    std::int32_t coins = 2000;
    // Refusal starts after the seeding and loading, since those writes must succeed. 2000 coins
    // cover both the price of 900 and the upgrade at 100, which leaves the store as the only
    // reason to fail.
    store.isRefusing = true;
    LogCapture log;
    EXPECT_EQ(inventory.BuyItem(1105, coins), PurchaseResult::StoreFailed);
    EXPECT_EQ(inventory.UpgradeItem(1101, coins), PurchaseResult::StoreFailed);
    EXPECT_TRUE(log.Contains("nothing was paid"));
    EXPECT_EQ(coins, 2000);
    EXPECT_FALSE(inventory.CheckItemHave(1105));
    EXPECT_EQ(inventory.CheckItemLevel(1101), 1);
    store.isRefusing = false;
    EXPECT_EQ(prefs.GetInt(kUserCoin.key, -1), 2000);
    EXPECT_EQ(Stored(kListUserItem.key), "1101:1");
}

TEST_F(InventoryTest, UpgradesClimbTheChainAndStopAtItsEnd) {
    prefs.SetString(kListUserItem.key, "1101:1,1104:1");
    inventory.LoadListUserItem();
    std::int32_t coins = 299;
    // The cost comes from the record of the current level: 299 - 100 leaves 199, one short of the
    // 200 that level 2 asks. From 1000 the second step leaves 800, and the refused calls after it
    // take nothing.
    EXPECT_EQ(inventory.UpgradeItem(1101, coins), PurchaseResult::Done);
    EXPECT_EQ(coins, 199);
    EXPECT_EQ(inventory.UpgradeItem(1101, coins), PurchaseResult::NotEnoughCoin);
    coins = 1000;
    EXPECT_EQ(inventory.UpgradeItem(1101, coins), PurchaseResult::Done);
    EXPECT_EQ(inventory.CheckItemLevel(1101), 3);
    EXPECT_EQ(inventory.UpgradeItem(1101, coins), PurchaseResult::AtLastLevel);
    EXPECT_EQ(inventory.UpgradeItem(1104, coins), PurchaseResult::AtLastLevel) << "a one-level item";
    EXPECT_EQ(inventory.UpgradeItem(1105, coins), PurchaseResult::NotOwned);
    EXPECT_EQ(coins, 800);
    EXPECT_EQ(prefs.GetInt(kUserCoin.key, -1), 800);
    EXPECT_EQ(Reopened().CheckItemLevel(1101), 3);
}

TEST_F(InventoryTest, VideoCountersGrowByOneAndPersist) {
    inventory.LoadListItemUnlockByAds();
    EXPECT_EQ(inventory.GetCountUnlockByAds(1105), 0);
    inventory.IncreaseUnlockByAds(1105);
    inventory.IncreaseUnlockByAds(1105);
    inventory.IncreaseUnlockByAds(1104);
    EXPECT_EQ(inventory.GetCountUnlockByAds(1105), 2);
    // Each increase saves by itself, and an item enters the list at its first increase.
    EXPECT_EQ(Stored(kListItemUnlockByAds.key), "1105:2,1104:1");
    EXPECT_EQ(Reopened().GetCountUnlockByAds(1105), 2);
}

TEST_F(InventoryTest, ATrialIsOfferedOncePerDayAndEndsWithTheMatch) {
    prefs.SetString(kListUserItem.key, "1101:1,1104:1");
    inventory.LoadListUserItem();
    inventory.LoadListItemFreeTrial();
    inventory.LoadListItemFreeTrialUnlock();
    EXPECT_FALSE(inventory.IsFreeTrialAvailable(1104, kMonday)) << "no HaveTrial";
    ASSERT_TRUE(inventory.IsFreeTrialAvailable(1105, kMonday));

    // Starting a trial writes to two lists: the start time, which limits the offers, and the
    // unlock, which marks the trial as running.
    ASSERT_TRUE(inventory.StartFreeTrial(1105, kMonday));
    EXPECT_EQ(inventory.GetItemFreeTrialUnlock(1105), 1);
    EXPECT_EQ(inventory.GetTimeItemFreeTrial(1105), kMonday);
    EXPECT_FALSE(inventory.IsFreeTrialAvailable(1105, kMonday));
    // The unlock is still set at this point, so the offer depends on the day of the last start and
    // not on whether a trial is running.
    EXPECT_TRUE(inventory.IsFreeTrialAvailable(1105, kMonday + kDay)) << "the next day offers it again";
    EXPECT_EQ(Reopened().GetTimeItemFreeTrial(1105), kMonday);
    EXPECT_EQ(Stored(kListItemFreeTrial.key), "1105:" + std::to_string(kMonday));

    EXPECT_EQ(inventory.EndFreeTrialOfRifle(1101), std::nullopt) << "the slot's rifle is not on trial";
    // 1101 and 1104 both do 20 damage at level 1, and 1101 stands first in the owned list.
    EXPECT_EQ(inventory.EndFreeTrialOfRifle(1105), 1101)
        << "back to the best owned rifle, the earlier of a tie";
    EXPECT_EQ(inventory.GetItemFreeTrialUnlock(1105), 0);
    EXPECT_EQ(Stored(kListItemFreeTrialUnlock.key), "");
    EXPECT_EQ(inventory.EndFreeTrialOfRifle(1105), std::nullopt) << "ends once";

    inventory.RemoveItemFreeTrialUnlock(1105);  // absent: nothing happens
    inventory.SetItemFreeTrialUnlock(1105);
    // Exactly the price of 1105, so having just enough coins must be accepted.
    std::int32_t coins = 900;
    EXPECT_EQ(inventory.BuyItem(1105, coins), PurchaseResult::Done);
    EXPECT_EQ(inventory.GetItemFreeTrialUnlock(1105), 0) << "buying ends the trial";
    EXPECT_EQ(Reopened().GetItemFreeTrialUnlock(1105), 0);
}

}  // namespace
}  // namespace sf
