/*
 * Checks how the catalogue stores one record per id and level, what it answers for records it
 * lacks, and how an id maps to a kind. Lookups never fail: they fall back to level 1 and then to a
 * zeroed item, so callers have to compare the result to notice a gap.
 */
#include <gtest/gtest.h>

#include "session/ItemCatalogue.h"

namespace sf {
namespace {

Item Record(std::int32_t id, std::int32_t level, std::int32_t damage) {
    Item item;
    item.Id = id;
    item.Level = level;
    item.Damage = damage;
    return item;
}

TEST(ItemCatalogueTest, AMissingLevelFallsBackToLevelOneAndAMissingItemToZeros) {
    ItemCatalogue catalogue;
    for (std::int32_t level = 1; level <= 3; ++level)
        ASSERT_TRUE(catalogue.Add(Record(1101, level, 20 + level)));
    ASSERT_TRUE(catalogue.Add(Record(1102, 2, 40)));
    EXPECT_FALSE(catalogue.Add(Record(1101, 2, 99))) << "one line per (id, level)";
    // The key works out as id times ten plus level, so 1101 at level 10 would give 11020, the same
    // as 1102 at level 0.
    EXPECT_FALSE(catalogue.Add(Record(1101, 10, 99))) << "would alias 1102 level 0";

    EXPECT_EQ(catalogue.GetItemInfo(1101, 3).Damage, 23);
    EXPECT_EQ(catalogue.GetItemInfo(1101, 5).Level, 1) << "level 1, not the highest level";
    EXPECT_EQ(catalogue.GetItemInfo(1101, 0).Level, 1);
    EXPECT_EQ(catalogue.GetItemInfo(1102, 1), Item{}) << "no level 1 to fall back to";
    EXPECT_EQ(catalogue.GetItemInfo(4242, 1), Item{});
    EXPECT_TRUE(catalogue.CheckItemExistedInDb(1101));
    // Existence means having a level 1 record. 1102 has only level 2, which also keeps it out of
    // the rifle ids below.
    EXPECT_FALSE(catalogue.CheckItemExistedInDb(1102));
    EXPECT_FALSE(catalogue.CheckItemExistedInDb(2147483647))
        << "ids from other devices cannot overflow the key";
    EXPECT_EQ(catalogue.GetMaxLevel(1101), 3);
    EXPECT_EQ(catalogue.GetItemIdsOfKind(ItemKind::Rifle), std::vector<std::int32_t>{1101});
}

TEST(ItemCatalogueTest, TheFirstTwoDigitsNameTheKind) {
    // Only positive four-digit ids have a kind: 110 and 11010 start with the digits of a rifle and
    // are still unknown.
    const std::pair<std::int32_t, ItemKind> cases[] = {
        {1101, ItemKind::Rifle},   {1299, ItemKind::ShortGun}, {1301, ItemKind::Melee},
        {1402, ItemKind::Sniper},  {2101, ItemKind::Grenade},  {2201, ItemKind::Restore},
        {3110, ItemKind::Policer}, {3201, ItemKind::Gangter},  {1501, ItemKind::Unknown},
        {110, ItemKind::Unknown},  {11010, ItemKind::Unknown}, {-1101, ItemKind::Unknown},
    };
    for (const auto& [id, kind] : cases) EXPECT_EQ(GetItemKind(id), kind) << id;
}

}  // namespace
}  // namespace sf
