// The armory on a real store file: buying, upgrading, equipping and the rifle trial,
// each surviving a relaunch; a purchase short of coins changes nothing; a process
// killed in the middle of purchases leaves coins and items in step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <tuple>

#include "HomeFixture.h"
#include "KilledWriter.h"
#include "home/PlayerAtHome.h"
#include "home/PreviewRotation.h"

namespace sf::test {
namespace {

constexpr std::int32_t kAkStorm = 1102;  // rifle, price 600, upgradable
constexpr std::int32_t kG36 = 1105;      // rifle with a daily trial
constexpr std::int32_t kScar = 1103;     // rifle unlocked by 5 videos

class ArmoryTest : public HomeTest {
protected:
    // A failed ASSERT in a helper returns from the helper only, so the calling test goes on after
    // it and may report further failures that follow from the first.
    void OpenArmory() {
        ASSERT_TRUE(ClickButton(*engine, "btnArmory"));
        ASSERT_TRUE(IsShown("ArmoryUI"));
    }
};

TEST_F(ArmoryTest, ItsEightListsHoldEveryCatalogueItemOnce) {
    Launch();
    OpenArmory();
    const ItemCatalogue& catalogue = GameMaster::ListItemInfo();
    // List numbers start at 1, so list n shows kinds[n - 1]; list 4, for example, holds the
    // snipers. The order here has to follow the armory's own numbering.
    const ItemKind kinds[8] = {ItemKind::Rifle,   ItemKind::ShortGun, ItemKind::Melee,   ItemKind::Sniper,
                               ItemKind::Grenade, ItemKind::Restore,  ItemKind::Policer, ItemKind::Gangter};
    for (int type = 1; type <= 8; ++type) {
        EXPECT_EQ(armory().entriesOf(type).size(), catalogue.GetItemIdsOfKind(kinds[type - 1]).size())
            << type;
    }
    // The armory opens with the rifle in use selected, so its name and details are on show before
    // anything is clicked.
    EXPECT_EQ(armory().currSelection(), GameMaster::ItemIdRifleInUser());
    EXPECT_EQ(Text("txtItemName"), GameMaster::GetItemInfo(GameMaster::ItemIdRifleInUser(), 1).Name);
    // The line break is part of the search text, so a value such as 205 would not match.
    EXPECT_NE(Text("txtItemInfo").find("Damage = 20\n"), std::string::npos) << Text("txtItemInfo");
    armory().ShowType(6);
    EXPECT_EQ(armory().currSelection(), 2201) << "no restore in use reads as 2201";
    // Choosing another character replaces the stand's model with the change effect.
    armory().ShowType(7);
    armory().OnSelectItem(7, 3102);
    EXPECT_EQ(armory().preview().currCharacterId, 3102);
    EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(ArmoryTest, DraggingAcrossTheArmoryTurnsItsModel) {
    Launch();
    OpenArmory();
    GameObject* area = engine->Find("ArmoryDragArea", true);
    ASSERT_NE(area, nullptr);
    auto* rotate = area->GetComponent<RotateCharacterAndBG>();
    ASSERT_NE(rotate, nullptr);
    const Transform& model = engine->Find("ArmoryPlayerPos", true)->transform();
    const float before = model.eulerAngles().y;
    // The drag moves by -20 horizontally, given in the last field, and the model turns by +10
    // degrees: half a degree for each unit, in the opposite direction.
    rotate->OnBeginDrag({1, {}, {}, {}});
    rotate->OnDrag({1, {}, {}, {-20, 0}});
    rotate->OnEndDrag({1, {}, {}, {}});
    // Adding 360 before the remainder keeps the difference positive when the angle wraps. From 355
    // to 5 degrees the plain difference is -350, which becomes 10.
    EXPECT_NEAR(std::fmod(model.eulerAngles().y - before + 360, 360.0f), 10, 0.01f);
}

TEST_F(ArmoryTest, TheDetailsShowATurningCloseUpOfTheChosenWeaponOrItem) {
    Launch();
    OpenArmory();
    // Gives an empty string while there is no close-up, so a missing model shows up as a failed
    // comparison and not as a null access.
    const auto closeUpName = [this] { return armory().closeUp() ? armory().closeUp()->name() : std::string(); };
    EXPECT_EQ(closeUpName(), "weapon_tps_" + std::to_string(GameMaster::ItemIdRifleInUser()));
    EXPECT_TRUE(IsShown("DetailWeaponPos"));
    // Chosen again, the same id keeps its model; it turns at a steady rate about its vertical axis.
    armory().OnSelectItem(1, kG36);
    GameObject* model = armory().closeUp();
    ASSERT_NE(model, nullptr);
    // Comparing pointers shows that the model was left alone. A rebuilt one would have the same
    // name but would start its turn again.
    armory().OnSelectItem(1, kG36);
    EXPECT_EQ(armory().closeUp(), model);
    const float before = model->transform().localEulerAngles().y;
    // Fifty frames of 0.02 s make one second, so the angle gained equals the speed in degrees per
    // second.
    for (int frame = 0; frame < 50; ++frame) engine->StepFrame(0.02f);
    EXPECT_NEAR(std::fmod(model->transform().localEulerAngles().y - before + 360, 360.0f),
                HomeArmoryUI::kCloseUpTurnSpeed, 0.5f);
    // Every list but the characters has its close-up; a character shows on the stand instead.
    const std::tuple<int, std::int32_t, bool> cases[] = {
        {2, 1201, true}, {4, 1401, true}, {6, 2201, true}, {7, 3102, false}};
    // ShowType comes first so that the item is chosen in the list that is on show. The trace adds
    // the item id to any failure inside the loop.
    for (const auto& [type, itemId, hasCloseUp] : cases) {
        SCOPED_TRACE(itemId);
        armory().ShowType(type);
        armory().OnSelectItem(type, itemId);
        EXPECT_EQ(IsShown("DetailWeaponPos"), hasCloseUp);
        if (hasCloseUp) {
            EXPECT_EQ(closeUpName(), "weapon_tps_" + std::to_string(itemId));
        }
    }
    // Leaving the armory takes the close-up away with its camera rig.
    ASSERT_TRUE(ClickButton(*engine, "btnCloseArmory"));
    EXPECT_FALSE(IsShown("DetailWeaponPos"));
    EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(ArmoryTest, BuyingPaysOnceAndSurvivesARelaunch) {
    Launch();
    const std::int32_t price = GameMaster::GetItemInfo(kAkStorm, 1).Price;
    // Exactly the price and not a coin more, to test the boundary: the purchase must go through
    // and leave 0.
    GameMaster::SetUserCoin(price);
    OpenArmory();
    armory().OnSelectItem(1, kAkStorm);
    EXPECT_TRUE(IsShown("btnBuyItem"));
    ASSERT_TRUE(ClickButton(*engine, "btnBuyItem"));
    EXPECT_TRUE(IsShown("PanelConfirmBuyItem"));
    EXPECT_EQ(Text("txtItemPriceInConfirm"), std::to_string(price));
    // Confirming pays and adds the item but does not equip it; that takes a second confirmation in
    // the panel that appears next.
    ASSERT_TRUE(ClickButton(*engine, "btnConfirmBuy"));
    EXPECT_TRUE(IsShown("PanelConfirmEquipItem"));
    EXPECT_EQ(GameMaster::UserCoin(), 0) << "a balance equal to the price buys";
    ASSERT_TRUE(ClickButton(*engine, "btnConfirmEquip"));
    EXPECT_EQ(GameMaster::ItemIdRifleInUser(), kAkStorm);
    // Runs a few frames so that the preview can catch up with the equipped weapon, then looks
    // through every PlayerAtHome, since one match is enough. It reaches engine through this at the
    // time of the call, so it can be used again after the relaunch below.
    const auto previewHolds = [this](std::int32_t weapon) {
        RunFor(0.1);
        for (const PlayerAtHome* preview : engine->FindObjectsOfType<PlayerAtHome>(true)) {
            if (preview->currWeapon == weapon) return true;
        }
        return false;
    };
    EXPECT_TRUE(previewHolds(kAkStorm)) << "the preview holds the rifle just equipped";

    // From here on the values come from the store file, so the checks show that the purchase and
    // the equipping were saved and not just held in memory.
    Launch();
    EXPECT_TRUE(GameMaster::CheckItemHave(kAkStorm));
    EXPECT_EQ(GameMaster::UserCoin(), 0);
    EXPECT_EQ(GameMaster::ItemIdRifleInUser(), kAkStorm);
    EXPECT_TRUE(previewHolds(kAkStorm)) << "the home's preview after a relaunch";
}

TEST_F(ArmoryTest, APurchaseShortOfCoinsChangesNothing) {
    Launch();
    const std::int32_t price = GameMaster::GetItemInfo(kAkStorm, 1).Price;
    // One coin below the price is the nearest balance that must be refused.
    GameMaster::SetUserCoin(price - 1);
    // The stored text is compared as a whole at the end, which would also reveal a change to some
    // other item.
    const std::string itemsBefore = GameMaster::Prefs()->GetString("list_user_item", "");
    OpenArmory();
    armory().OnSelectItem(1, kAkStorm);
    ASSERT_TRUE(ClickButton(*engine, "btnBuyItem"));
    EXPECT_TRUE(IsShown("PanelNotEnoughCoin"));
    EXPECT_FALSE(IsShown("PanelConfirmBuyItem"));
    // Confirming a stale panel after the balance fell buys nothing and offers no equip.
    armory().OnClickBuyItemFromConfirm();
    EXPECT_FALSE(IsShown("PanelConfirmEquipItem"));
    // Equipping what is not owned is refused.
    armory().OnClickEquiptItem();
    EXPECT_NE(GameMaster::ItemIdRifleInUser(), kAkStorm);
    Launch();
    EXPECT_EQ(GameMaster::UserCoin(), price - 1);
    EXPECT_FALSE(GameMaster::CheckItemHave(kAkStorm));
    EXPECT_EQ(GameMaster::Prefs()->GetString("list_user_item", ""), itemsBefore);
}

TEST_F(ArmoryTest, UpgradesGoOneLevelAtATimeAndSurviveARelaunch) {
    Launch();
    const Item first = GameMaster::GetItemInfo(1101, 1);
    // The starting rifle must have a level above 1 to go to, or the rest of the test would have
    // nothing to upgrade.
    ASSERT_GT(first.NextLevel, 1);
    // Five coins more than the first step costs, so that exactly 5 are left after it and the
    // second step cannot be paid.
    GameMaster::SetUserCoin(first.PriceUpgrade + 5);
    OpenArmory();
    armory().OnSelectItem(1, 1101);
    EXPECT_TRUE(IsShown("btnUpgradeItem"));
    ASSERT_TRUE(ClickButton(*engine, "btnUpgradeItem"));
    EXPECT_TRUE(IsShown("UpgradeUI"));
    EXPECT_EQ(Text("UpgradeCurrLevel"), "1");
    EXPECT_EQ(Text("UpgradeNextLevel"), std::to_string(first.NextLevel));
    EXPECT_EQ(Text("ListUpgradeProbLabel0"), "Accuracy");
    ASSERT_TRUE(ClickButton(*engine, "btnUpgradeItemInPopup"));
    // The popup stays open after an upgrade, so the same button can be clicked again below for the
    // next level.
    EXPECT_EQ(GameMaster::CheckItemLevel(1101), first.NextLevel);
    EXPECT_EQ(GameMaster::UserCoin(), 5);
    // The next step costs more than is left.
    ASSERT_TRUE(ClickButton(*engine, "btnUpgradeItemInPopup"));
    EXPECT_TRUE(IsShown("PanelNotEnoughCoin"));
    EXPECT_EQ(GameMaster::CheckItemLevel(1101), first.NextLevel);
    Launch();
    EXPECT_EQ(GameMaster::CheckItemLevel(1101), first.NextLevel);
    EXPECT_EQ(GameMaster::UserCoin(), 5);
}

TEST_F(ArmoryTest, ADailyTrialLendsARifleForAMatchOncePerDay) {
    Launch();
    OpenArmory();
    armory().OnSelectItem(1, kG36);
    ASSERT_TRUE(IsShown("btnFreeTrial"));
    ASSERT_TRUE(ClickButton(*engine, "btnFreeTrial"));
    // Reports the ad as watched to the end; the trial is checked after this and not after the
    // click alone.
    ads.Finish(true);
    EXPECT_EQ(GameMaster::GetItemFreeTrialUnlock(kG36), 1);
    EXPECT_TRUE(IsShown("btnEqiuptItem"));
    ASSERT_TRUE(ClickButton(*engine, "btnEqiuptItem"));
    EXPECT_EQ(GameMaster::ItemIdRifleInUser(), kG36) << "a trial rifle can be equipped";

    Launch();
    // The trial and the equipped rifle are both stored, so a restart before the match does not use
    // the trial up.
    EXPECT_EQ(GameMaster::ItemIdRifleInUser(), kG36);
    EXPECT_EQ(GameMaster::GetItemFreeTrialUnlock(kG36), 1);
    // The match ends: the trial is over, and no second trial is offered today.
    GameMaster::EndFreeTrialOfRifleInUse();
    EXPECT_NE(GameMaster::ItemIdRifleInUser(), kG36);
    OpenArmory();
    armory().OnSelectItem(1, kG36);
    // The rifle is not owned and its trial for the day is spent, so it can neither be tried again
    // nor equipped.
    EXPECT_FALSE(IsShown("btnFreeTrial"));
    EXPECT_FALSE(IsShown("btnEqiuptItem"));
}

TEST_F(ArmoryTest, FiveVideosUnlockARifleForGood) {
    Launch();
    OpenArmory();
    armory().OnSelectItem(1, kScar);
    ASSERT_TRUE(IsShown("btnUnlockByAds"));
    EXPECT_EQ(Text("txtAdsViewedCount"), "0/5");
    // Each round asks for one video and reports it as watched. The counter shown above starts at
    // 0/5, and the fifth round reaches the goal.
    for (int video = 1; video <= 5; ++video) {
        armory().OnClickUnlockByAds();
        ads.Finish(true);
    }
    EXPECT_TRUE(GameMaster::CheckItemHave(kScar));
    const auto events = analytics.Events();
    // The event must be sent once for the unlock, not once for each of the five videos.
    EXPECT_EQ(std::count(events.begin(), events.end(), "UNLOCK_BY_ADS_1103"), 1);
    Launch();
    EXPECT_TRUE(GameMaster::CheckItemHave(kScar));
}

// The item list in the form the store keeps it, with one entry for each item. 1301 is its melee
// weapon, which the final sum leaves out because it was never paid for.
constexpr std::string_view kStarterList = "1101:1,1201:1,1301:1,1401:1,2101:1,3101:1,3201:1";

// Runs in the child: buys every rifle it can afford, one after another, reporting each.
[[noreturn]] void BuyUntilKilled(const std::filesystem::path& file, const std::string& deviceId,
                                 int reportFd) {
    // The child opens its own connection to the file. An SQLite connection must not be carried
    // from a parent process into a forked one.
    SqlitePreferenceStore store(file);
    GameMaster hub(
        store, GameMasterServices{deviceId, HubTestSecrets(), [] { return std::int64_t{63900100800}; }, 4});
    // Money and items have to be in memory before the loop, because CheckItemHave and BuyItem
    // below work from them.
    GameMaster::LoadUserData();
    GameMaster::LoadItemInfo();
    GameMaster::LoadListUserItem();
    for (int round = 0;; ++round) {
        for (const std::int32_t id : GameMaster::ListItemInfo().GetItemIdsOfKind(ItemKind::Melee)) {
            // Owned weapons are passed over, so a round buys each missing one once and never the
            // starter.
            if (GameMaster::CheckItemHave(id)) continue;
            GameMaster::BuyItem(id);
            const char tick = 1;
            // Written after BuyItem has returned, so each byte reports a finished purchase. If the
            // parent can no longer be told, _exit ends the child at once, without running the exit
            // handlers or flushing the buffers it inherited.
            if (::write(reportFd, &tick, 1) != 1) ::_exit(1);
        }
        // Sell everything back in one batch, so the next round buys again.
        GameMaster::Prefs()->SetValues(
            {{"list_user_item", std::string(kStarterList)}, {"user_coin", std::int32_t{1000000}}});
        // The batch above wrote to the store, so the copy in memory is loaded again. Otherwise the
        // weapons would still count as owned and the next round would buy nothing.
        GameMaster::LoadUserData();
        GameMaster::LoadListUserItem();
    }
}

TEST_F(ArmoryTest, AKilledPurchaseLeavesCoinsAndItemsInStep) {
    const auto file = folder.Path() / "killed.db";
    {
        // Writes the starting balance and items in a block of its own, so the connection is closed
        // before the child process begins.
        SqlitePreferenceStore store(file);
        GameMaster hub(store, GameMasterServices{deviceId, HubTestSecrets(),
                                                 [] { return std::int64_t{63900100800}; }, 4});
        GameMaster::Prefs()->SetValues(
            {{"list_user_item", std::string(kStarterList)}, {"user_coin", std::int32_t{1000000}}});
    }
    const KilledWriterRun run =
        KillWriterAfter(200, [&](int reportFd) { BuyUntilKilled(file, deviceId, reportFd); });
    // If the child ended in some other way, the file would say nothing about an interrupted
    // purchase, so the test stops here.
    ASSERT_TRUE(run.isKilled) << run.error;

    // Opens the file as the killed process left it, with the same device id and secrets that it
    // was written with.
    SqlitePreferenceStore store(file);
    GameMaster hub(
        store, GameMasterServices{deviceId, HubTestSecrets(), [] { return std::int64_t{63900100800}; }, 4});
    GameMaster::LoadUserData();
    GameMaster::LoadItemInfo();
    GameMaster::LoadListUserItem();
    // Every melee weapon owned beyond the starter was paid for, and nothing else was.
    std::int64_t paid = 0;
    // Prices are those of level 1, the level at which the child buys.
    for (const std::int32_t id : GameMaster::ListItemInfo().GetItemIdsOfKind(ItemKind::Melee)) {
        if (id != 1301 && GameMaster::CheckItemHave(id)) paid += GameMaster::GetItemInfo(id, 1).Price;
    }
    // Holds at any point of a round. With weapons of 300 and 500 bought, 999200 coins remain and
    // the sum is 1000000. Coins taken without the item being saved would make it smaller, and an
    // item saved without payment would make it larger. Right after the batch reset nothing is paid
    // and the balance is full.
    EXPECT_EQ(GameMaster::UserCoin() + paid, 1000000);
}

}  // namespace
}  // namespace sf::test
