// The combat profile of a running game reads the live hub: owned levels, the
// shipped catalogue, the player's level record and the blood setting.
#include <gtest/gtest.h>

#include "combat/HubCombatProfile.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/GameMaster.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"

namespace sf {
namespace {

PreferenceSecrets TestSecrets() {
    PreferenceSecrets secrets;
    secrets.fixedText = "combat-fixed-text";
    secrets.mixIns = {"combat-mix-zero-aaaaaa", "combat-mix-one-bbbbbbb", "combat-mix-two-cccccccc",
                      "combat-mix-three-ddddd"};
    return secrets;
}

TEST(HubCombatProfileTest, ReadsTheLiveHub) {
    MemoryPreferenceStore store;
    // Declared before the hub because the hub keeps a pointer to the table and a reference to the
    // store; locals are destroyed in reverse order, so both outlive it.
    const LevelInfoTable levels = LevelInfoTable::Load(DefaultLevelDirectory());
    GameMaster hub{
        store,
        GameMasterServices{
            .deviceId = "device-combat", .secrets = TestSecrets(), .randomSeed = 3, .levelTable = &levels}};
    GameMaster::LoadUserData();
    GameMaster::LoadItemInfo();
    GameMaster::LoadListUserItem();
    GameMaster::SetSettingBloodEffect(1);

    // Takes no hub argument: it reaches the running hub through GameMaster's static functions, so
    // the hub and its loads must come first. Most expectations compare with the hub itself rather
    // than fixed numbers, so they hold when the shipped data changes.
    const HubCombatProfile profile;
    EXPECT_EQ(profile.CheckItemLevel(1101), GameMaster::CheckItemLevel(1101));
    const auto rifle = profile.GetItemInfo(1101, profile.CheckItemLevel(1101));
    ASSERT_TRUE(rifle.has_value());
    EXPECT_EQ(rifle->Id, 1101);
    EXPECT_GT(rifle->BulletNumber, 0);
    // An unknown id must give an empty optional, not a default item, so callers have to test the
    // result before they use it.
    EXPECT_FALSE(profile.GetItemInfo(1199, 1).has_value()) << "not in the catalogue";
    EXPECT_EQ(profile.UserLevel(), GameMaster::UserLevel());
    EXPECT_EQ(profile.LevelAccuracy(), GameMaster::CurrLevelInfo().Accuracy);
    EXPECT_EQ(profile.SettingBloodEffect(), 1);
}

}  // namespace
}  // namespace sf
