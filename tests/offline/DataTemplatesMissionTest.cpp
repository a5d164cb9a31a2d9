// Mission 101 on "Map_Zombie_01" with nothing built in code: the map, the
// offline player, the zombies, the HUD and the result panel come from data/ through the real loader with
// the game's component types, as the game builds them.
#include <gtest/gtest.h>

#include "HubTestSecrets.h"
#include "OfflineFixture.h"
#include "app/application/GameComponentTypes.h"
#include "combat/FPSPlayerOfflineController.h"
#include "combat/FirearmBehaviour.h"
#include "combat/HubCombatProfile.h"
#include "combat/HubFirstPersonProfile.h"
#include "match/SniperScope.h"
#include "offline/GameOfflineController.h"
#include "offline/OfflineHud.h"
#include "offline/OfflineRandom.h"
#include "platform/character/CharacterController.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/core/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "session/GameMaster.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"

namespace sf::test {
namespace {

TEST(DataTemplatesMission, Mission101SpawnsThePlayerAndZombiesFromData) {
    const LogCapture capture;
    OfflineRandom::Shared().Seed(9);
    MemoryPreferenceStore store;
    const LevelInfoTable levels = LevelInfoTable::Load(DefaultLevelDirectory());
    GameMaster hub{
        store,
        GameMasterServices{
            .deviceId = "device-data", .secrets = HubTestSecrets(), .randomSeed = 1, .levelTable = &levels}};
    GameMaster::LoadUserData();
    GameMaster::LoadItemInfo();
    HubCombatProfile combatProfile;
    HubFirstPersonProfile firstPersonProfile;
    Services::Set<CombatProfile>(&combatProfile);
    Services::Set<FirstPersonProfile>(&firstPersonProfile);
    {
        Engine engine;
        const ComponentRegistry types = GameComponentTypes();
        ObjectFileLoader loader(engine, types);
        ASSERT_FALSE(loader.LoadIntoScene("Maps/Map_Zombie_01").empty());
        engine.StepFrame(kFrame);
        GameMaster::SetCurrMissionid(101);
        auto* game = engine.CreateGameObject("GameOfflineController").AddComponent<GameOfflineController>();
        engine.RunFor(20, kFrame);

        const auto* player = engine.FindObjectOfType<FPSPlayerOfflineController>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->gameObject().name(), "FPSPlayerOffline");
        EXPECT_EQ(player->rigi, player->GetComponent<CharacterController>());
        ASSERT_NE(player->playerCamera, nullptr);
        EXPECT_EQ(player->playerCamera->gameObject().name(), "CameraPos");
        const auto* rifle = dynamic_cast<const GunOfflineController*>(player->GetScriptCurrWeapon());
        ASSERT_NE(rifle, nullptr) << "the rifle in hand is the offline row's gun";
        EXPECT_TRUE(rifle->HasStats());

        ASSERT_GT(game->currEnemyNumber, 0);
        for (const auto& enemy : game->ListEnemies()) {
            const GameObject* zombie = enemy.Get();
            ASSERT_NE(zombie, nullptr);
            EXPECT_EQ(zombie->name().rfind("zombie_000", 0), 0u) << zombie->name();
            EXPECT_EQ(zombie->GetComponents<ZombieController>().size(), 1u);
            EXPECT_EQ(zombie->GetComponentsInChildren<EnemyAttack>(true).size(), 2u);
        }
        // The match HUD is the mission's UIMain, without what only an online match has.
        GameObject* hud = engine.Find("UIMain", true);
        ASSERT_NE(hud, nullptr);
        EXPECT_TRUE(hud->activeInHierarchy());
        for (const char* onlineOnly : {"MiniMapPanel", "btnShowChat", "txtUserCoin", "txtTimeoutCountDown"})
            EXPECT_FALSE(engine.Find(onlineOnly, true)->activeSelf()) << onlineOnly;
        for (const char* offlineName :
             {"imgBloodSplatter", "imgHitDirection", "PanelSniper", "txtBulletLeft"})
            EXPECT_NE(engine.Find(offlineName, true), nullptr) << offlineName;
        ASSERT_NE(player->hpBar, nullptr);
        EXPECT_EQ(player->hpBar->gameObject().name(), "imgHpBar");
        EXPECT_TRUE(player->hpBar->gameObject().transform().IsChildOf(hud->transform()));
        EXPECT_NE(engine.Find("txtBulletLeft", true)->GetComponent<Label>()->text(), "");
        ASSERT_NE(engine.Find("PanelGameClear", true), nullptr) << "the result panel is built too";
        // Without a keyboard and mouse source the HUD's touch controls drive the player,
        // looking at the sensitivity setting scaled to the screen's height.
        auto* controls = hud->GetComponent<OfflineHudControls>();
        ASSERT_NE(controls, nullptr);
        EXPECT_EQ(player->input, &controls->touchControls());
        EXPECT_FLOAT_EQ(
            controls->touchControls().localSensitiviry,
            SniperScope::Sensitivity(750, static_cast<float>(GameMaster::SettingSensitivity()), false));
        const std::int32_t grenade = GameMaster::ItemIdGrenadeInUser();
        ASSERT_GT(grenade, 0);
        EXPECT_EQ(controls->grenadeButton().CooldownTime(),
                  static_cast<float>(
                      GameMaster::GetItemInfo(grenade, GameMaster::CheckItemLevel(grenade)).Cooldown));
        ASSERT_TRUE(engine.Find("btnGrenade", true)->GetComponent<Button>()->Click());
        EXPECT_FALSE(controls->grenadeButton().IsReady()) << "a throw starts the cooldown";
        EXPECT_FALSE(engine.Find("btnGrenade", true)->GetComponent<Button>()->Click())
            << "locked while cooling";
        for (const std::string& error : capture.Errors()) {
            EXPECT_EQ(error.find(".json"), std::string::npos) << error;
            EXPECT_EQ(error.find("template"), std::string::npos) << error;
        }
    }
    Services::Set<CombatProfile>(nullptr);
    Services::Set<FirstPersonProfile>(nullptr);
}

}  // namespace
}  // namespace sf::test
