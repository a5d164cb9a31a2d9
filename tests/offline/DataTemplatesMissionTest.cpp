// Mission 101 on "Map_Zombie_01" with nothing built in code: the map, the
// offline player, the zombies, the HUD and the result panel come from data/ through the real loader with
// the game's component types, as the game builds them.
#include <gtest/gtest.h>

#include <algorithm>

#include "OfflineFixture.h"
#include "ShippedDataHub.h"
#include "app/application/GameComponentTypes.h"
#include "combat/FPSPlayerOfflineController.h"
#include "combat/FirearmBehaviour.h"
#include "match/SniperScope.h"
#include "offline/GameOfflineController.h"
#include "offline/OfflineHud.h"
#include "offline/OfflineRandom.h"
#include "platform/character/CharacterController.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/input/PlayerInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "session/GameMaster.h"

namespace sf::test {
namespace {

TEST(DataTemplatesMission, Mission101SpawnsThePlayerAndZombiesFromData) {
    // Starts before anything is loaded, so the check at the end sees the loader's messages as well
    // as those of play.
    const LogCapture capture;
    OfflineRandom::Shared().Seed(9);
    const ShippedDataHub hub{"device-data"};
    {
        // Lives in an inner block, so the whole scene is gone before the hub and the log capture
        // are destroyed.
        Engine engine;
        const ComponentRegistry types = GameComponentTypes();
        ObjectFileLoader loader(engine, types);
        ASSERT_FALSE(loader.LoadIntoScene("Maps/Map_Zombie_01").empty());
        engine.StepFrame(kFrame);
        // The mission and the volumes are stored before the controller is created, because it
        // takes them up when it starts. Volumes are percentages: 30 must reach the listener as 0.3
        // and 40 the music as 0.4.
        GameMaster::SetCurrMissionid(101);
        GameMaster::SetSettingSoundEffect(30);
        GameMaster::SetSettingSoundBackground(40);
        auto* game = engine.CreateGameObject("GameOfflineController").AddComponent<GameOfflineController>();
        // Twenty seconds of play give the mission time to build the player and HUD and to bring in
        // its first zombies.
        engine.RunFor(20, kFrame);

        const auto* player = engine.FindObjectOfType<FPSPlayerOfflineController>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->gameObject().name(), "FPSPlayerOffline");
        EXPECT_EQ(player->rigi, player->GetComponent<CharacterController>());
        ASSERT_NE(player->playerCamera, nullptr);
        EXPECT_EQ(player->playerCamera->gameObject().name(), "CameraPos");
        // The cast gives null for any other kind of weapon, so the assertion checks the type as
        // well as the presence.
        const auto* rifle = dynamic_cast<const GunOfflineController*>(player->GetScriptCurrWeapon());
        ASSERT_NE(rifle, nullptr) << "the rifle in hand is the offline row's gun";
        EXPECT_TRUE(rifle->HasStats());

        // Without this the loop below would pass on an empty list.
        ASSERT_GT(game->currEnemyNumber, 0);
        for (const auto& enemy : game->ListEnemies()) {
            const GameObject* zombie = enemy.Get();
            ASSERT_NE(zombie, nullptr);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test that accepts any variant of the name.
            EXPECT_EQ(zombie->name().rfind("zombie_000", 0), 0u) << zombie->name();
            // Exact counts, so a component built twice from data fails just as a missing one does.
            EXPECT_EQ(zombie->GetComponents<ZombieController>().size(), 1u);
            EXPECT_EQ(zombie->GetComponentsInChildren<EnemyAttack>(true).size(), 2u);
        }
        // The stored volumes reach the listener and the music.
        EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
        const std::vector<AudioSource*> sources = game->gameObject().GetComponents<AudioSource>();
        // The music is recognised as the looping source on the controller's object. The iterator
        // is used again after the settings change, so the list has to stay in scope.
        const auto music = std::ranges::find_if(sources, [](const AudioSource* source) { return source->loop; });
        ASSERT_NE(music, sources.end());
        EXPECT_FLOAT_EQ((*music)->volume(), 0.4f);

        // The match HUD's playing widgets are the mission's UIMain, without what only an online match has.
        GameObject* hud = engine.Find(kOfflineHudName, true);
        ASSERT_NE(hud, nullptr);
        GameObject* playing = engine.Find("UIMain", true);
        ASSERT_NE(playing, nullptr);
        EXPECT_TRUE(playing->transform().IsChildOf(hud->transform()));
        EXPECT_TRUE(playing->activeInHierarchy());
        for (const char* onlineOnly :
             {"MiniMapPanel", "btnShowChat", "txtUserCoin", "txtTimeoutCountDown", "TxtClockCountDown"})
            EXPECT_FALSE(engine.Find(onlineOnly, true)->activeSelf()) << onlineOnly;
        for (const char* offlineName :
             {"imgBloodSplatter", "imgHitDirection", "PanelSniper", "txtBulletLeft"})
            EXPECT_NE(engine.Find(offlineName, true), nullptr) << offlineName;
        ASSERT_NE(player->hpBar, nullptr);
        EXPECT_EQ(player->hpBar->gameObject().name(), "imgHpBar");
        EXPECT_TRUE(player->hpBar->gameObject().transform().IsChildOf(playing->transform()));
        // The enemy bar plays with the HUD and empties by the kills.
        GameObject* enemyBar = engine.Find("enemuHpBar", true);
        ASSERT_NE(enemyBar, nullptr);
        EXPECT_TRUE(enemyBar->transform().IsChildOf(playing->transform()));
        EXPECT_TRUE(enemyBar->activeInHierarchy());
        EXPECT_EQ(engine.Find("OfflineHudParts", true), nullptr) << "only its parts are kept";
        EXPECT_NE(engine.Find("txtBulletLeft", true)->GetComponent<Label>()->text(), "");
        ASSERT_NE(engine.Find("PanelGameClear", true), nullptr) << "the result panel is built too";
        // Without a keyboard and mouse source the HUD's touch controls drive the player,
        // looking at the sensitivity setting scaled to the screen's height.
        auto* controls = hud->GetComponent<OfflineHudControls>();
        ASSERT_NE(controls, nullptr);
        // No PlayerInput service has been set at this point, so the player must be reading the
        // HUD's own touch controls.
        EXPECT_EQ(player->input, &controls->touchControls());
        EXPECT_FLOAT_EQ(
            controls->touchControls().localSensitiviry,
            SniperScope::Sensitivity(750, static_cast<float>(GameMaster::SettingSensitivity()), false));
        const std::int32_t grenade = GameMaster::ItemIdGrenadeInUser();
        // The id is used for the cooldown lookup that follows, so a user without a grenade item
        // ends the test here.
        ASSERT_GT(grenade, 0);
        EXPECT_EQ(controls->grenadeButton().CooldownTime(),
                  static_cast<float>(
                      GameMaster::GetItemInfo(grenade, GameMaster::CheckItemLevel(grenade)).Cooldown));
        // Click reports whether the press was accepted. No frame runs between the two presses, so
        // the cooldown cannot have run out before the second.
        ASSERT_TRUE(engine.Find("btnGrenade", true)->GetComponent<Button>()->Click());
        EXPECT_FALSE(controls->grenadeButton().IsReady()) << "a throw starts the cooldown";
        EXPECT_FALSE(engine.Find("btnGrenade", true)->GetComponent<Button>()->Click())
            << "locked while cooling";

        // Pause, settings, continue: the buttons drive the controller, and what the
        // settings panel stored applies when it closes.
        const auto click = [&engine](const char* name) {
            GameObject* object = engine.Find(name, true);
            Button* button = object ? object->GetComponent<Button>() : nullptr;
            return button && button->Click();
        };
        ASSERT_TRUE(click("btnPause"));
        // Time stands still while paused, yet the buttons must go on working; no frame is stepped
        // until the game has been continued.
        EXPECT_EQ(engine.time().timeScale, 0.0f);
        EXPECT_FALSE(playing->activeInHierarchy());
        EXPECT_TRUE(engine.Find("PanelGamePause", true)->activeInHierarchy());
        ASSERT_TRUE(click("btnOpenSetting"));
        EXPECT_TRUE(engine.Find("PanelSetting", true)->activeInHierarchy());
        EXPECT_FALSE(engine.Find("PanelGamePause", true)->activeSelf());
        // Both values differ from those set at the start, so the volumes checked after closing,
        // 0.8 and 0.1, can only come from the panel's close.
        GameMaster::SetSettingSoundEffect(80);
        GameMaster::SetSettingSoundBackground(10);
        ASSERT_TRUE(click("btnCloseSetting"));
        EXPECT_FALSE(engine.Find("PanelSetting", true)->activeSelf());
        EXPECT_TRUE(engine.Find("PanelGamePause", true)->activeInHierarchy());
        EXPECT_FLOAT_EQ(AudioListener::volume(), 0.8f);
        EXPECT_FLOAT_EQ((*music)->volume(), 0.1f);
        ASSERT_TRUE(click("btnContinue"));
        EXPECT_EQ(engine.time().timeScale, 1.0f);
        EXPECT_TRUE(playing->activeInHierarchy());
        EXPECT_FALSE(engine.Find("PanelGamePause", true)->activeSelf());

        // A kill empties the enemy bar by one zombie's share.
        game->DecreaseEnemyNumber();
        EXPECT_FLOAT_EQ(enemyBar->GetComponent<Image>()->fillAmount(),
                        static_cast<float>(game->totalEnemy - 1) / static_cast<float>(game->totalEnemy));

        // The reload-ad panel sits over the HUD, hidden, and its button only closes it.
        GameObject* reloadAd = engine.Find("PanelReloadAd", true);
        ASSERT_NE(reloadAd, nullptr);
        EXPECT_FALSE(reloadAd->activeSelf());
        EXPECT_TRUE(reloadAd->transform().IsChildOf(hud->transform()));
        // Opened by hand, because the test needs the panel visible only to try its close button.
        reloadAd->SetActive(true);
        ASSERT_TRUE(click("btnCloseReloadAd"));
        EXPECT_FALSE(reloadAd->activeSelf());

        // A keyboard and mouse source gets the look setting as its turn scale.
        struct LookSource : PlayerInput {
            PlayerInputFrame ReadFrame() override { return {}; }
            void SetLookScale(float value) override { scale = value; }
            float scale = 0;
        } mouse;
        GameMaster::SetSettingSensitivity(75);
        // Registered for a single frame, in which the player must pick up the new source and hand
        // it the setting. The service keeps a plain pointer to this local object, so it is cleared
        // again before the block ends.
        Services::Set<PlayerInput>(&mouse);
        engine.StepFrame(kFrame);
        Services::Set<PlayerInput>(nullptr);
        EXPECT_FLOAT_EQ(mouse.scale, SniperScope::LookScale(75, false));

        // Only errors that mention a data file or a template fail the test; other errors logged
        // during play are let through.
        for (const std::string& error : capture.Errors()) {
            EXPECT_EQ(error.find(".json"), std::string::npos) << error;
            EXPECT_EQ(error.find("template"), std::string::npos) << error;
        }
    }
    // The listener's volume is static and outlives the engine, so it is put back to full for the
    // tests that run afterwards.
    AudioListener::SetVolume(1);
}

}  // namespace
}  // namespace sf::test
