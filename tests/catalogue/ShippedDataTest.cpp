// The catalogue and level files as they ship: every id the game names exists,
// every upgrade chain ends on a record, every level file reads cleanly and the
// experience ladder rises without gaps.
#include <gtest/gtest.h>

#include <set>

#include "base/Log.h"
#include "session/ItemDataReader.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"

namespace sf {
namespace {

// The capture is a member so that it is already listening when a test body loads its files. Errors
// logged while loading would otherwise go unnoticed, since the loaders still return a table.
class ShippedDataTest : public ::testing::Test {
protected:
    LogCapture log;
};

TEST_F(ShippedDataTest, TheCatalogueLoadsWithoutErrorsAndHoldsEveryIdTheGameNames) {
    const ItemCatalogue catalogue = LoadItemInfo(DefaultItemDataFile());
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the messages themselves.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    const std::vector<std::int32_t> named = {
        1101, 1201, 1301, 1401, 2101, 2201,  // starters and defaults
        1104, 1302, 1402,                    // daily-reward prizes
        1109, 1111,                          // loaned guns of daily missions
    };
    for (const std::int32_t id : named) EXPECT_TRUE(catalogue.CheckItemExistedInDb(id)) << id;
    // Covers 3101 to 3110 and 3201 to 3210, ten skins for each team.
    for (std::int32_t skin = 0; skin < 10; ++skin) {
        EXPECT_TRUE(catalogue.CheckItemExistedInDb(3101 + skin)) << 3101 + skin;
        EXPECT_TRUE(catalogue.CheckItemExistedInDb(3201 + skin)) << 3201 + skin;
    }
    // The two skin kinds are left out, as the rules on item count and levels apply to equipment
    // only.
    for (const ItemKind kind : {ItemKind::Rifle, ItemKind::ShortGun, ItemKind::Melee, ItemKind::Sniper,
                                ItemKind::Grenade, ItemKind::Restore}) {
        const std::vector<std::int32_t> ids = catalogue.GetItemIdsOfKind(kind);
        EXPECT_GE(ids.size(), 3u) << static_cast<int>(kind);
        for (const std::int32_t id : ids) EXPECT_GE(catalogue.GetMaxLevel(id), 3) << id;
    }
}

TEST_F(ShippedDataTest, EveryUpgradeChainClimbsOneLevelAtATimeAndEnds) {
    const ItemCatalogue catalogue = LoadItemInfo(DefaultItemDataFile());
    ASSERT_FALSE(catalogue.IsEmpty());
    std::set<std::int32_t> ids;
    // An item has one record per level, so the set reduces them to one walk for each id.
    for (const auto& [key, item] : catalogue.ListItemInfo()) ids.insert(item.Id);
    for (const std::int32_t id : ids) {
        Item record = catalogue.GetItemInfo(id, 1);
        const Item first = record;
        std::int32_t steps = 0;
        // A record whose NextLevel is not above its own Level is the end of the chain.
        while (record.Level < record.NextLevel) {
            // Bounds the walk, so that bad data ends in a failure and not in an endless loop.
            ASSERT_LT(++steps, ItemCatalogue::kHighestLevel) << id << " never ends";
            ASSERT_EQ(record.NextLevel, record.Level + 1) << id;
            EXPECT_GT(record.PriceUpgrade, 0) << id << " level " << record.Level;
            const Item next = catalogue.GetItemInfo(id, record.NextLevel);
            // Looking up a missing level falls back to level 1. If level 3 were absent, the result
            // would carry Level 1 instead of 3, and the walk would restart without this check.
            ASSERT_EQ(next.Level, record.NextLevel) << id << " upgrades to a missing level";
            EXPECT_GE(next.Damage, record.Damage) << id;
            EXPECT_GE(next.RestoreHp, record.RestoreHp) << id;
            // The purchase price belongs to the item, so it must be the same on each of its
            // levels.
            EXPECT_EQ(next.Price, first.Price) << id;
            record = next;
        }
        // If level 2 ended the chain while a level 3 record existed, that record could never be
        // reached by upgrading.
        EXPECT_EQ(record.Level, catalogue.GetMaxLevel(id)) << id << " has records past its last upgrade";
    }
}

TEST_F(ShippedDataTest, EveryLevelFileReadsCleanlyAndTheLadderRises) {
    const LevelInfoTable table = LevelInfoTable::Load(DefaultLevelDirectory());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    // This must stop the test, because the loop below runs up to the highest level found and would
    // pass over missing files.
    ASSERT_EQ(table.GetHighestLevel(), LevelInfoTable::kHighestLevel);
    EXPECT_TRUE(table.CheckLadder());
    EXPECT_EQ(table.GetLevelInfo(1).ExpStartLevel, 0);
    for (std::int32_t level = 1; level <= table.GetHighestLevel(); ++level) {
        const LevelInfo info = table.GetLevelInfo(level);
        EXPECT_GT(info.ExpNextLevel, info.ExpStartLevel) << level;
        EXPECT_GT(info.HpMax, 0) << level;
        EXPECT_GT(info.Speed, 0) << level;
        EXPECT_GE(info.MultiExp, 1) << level;
        EXPECT_GT(info.MaxBonusExp, 0) << level;
        EXPECT_GT(info.MaxBonusCoin, 0) << level;
        // Level 1 has no level before it to compare with.
        if (level > 1) {
            const LevelInfo previous = table.GetLevelInfo(level - 1);
            // For whole numbers, being greater than the previous span less one means being at
            // least equal to it: after a span of 65, another 65 passes and 64 fails.
            EXPECT_GT(info.ExpNextLevel - info.ExpStartLevel,
                      previous.ExpNextLevel - previous.ExpStartLevel - 1)
                << "each level asks at least as much as the one before: " << level;
            EXPECT_GE(info.HpMax, previous.HpMax) << level;
        }
    }
}

}  // namespace
}  // namespace sf
